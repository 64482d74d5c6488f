#pragma once
// Loops over pixels and other plain arrays that are worth building twice: for plain x86-64 and
// for AVX2, which moves twice as many values a step. The loader picks the build the processor can
// run. Whatever such a function calls must be inlined into it ([[gnu::always_inline]]) to be
// built both ways.
//
// Not under ThreadSanitizer: the loader runs the choosing function before the sanitizer's
// runtime is up, and its instrumented entry then crashes the program.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LOOP_CLONES
#endif
