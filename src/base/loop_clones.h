#pragma once
// Loops built twice, for plain x86-64 and for AVX2, which moves twice as many values a step; the
// loader picks the build the processor can run. Whatever such a function calls must be inlined
// into it ([[gnu::always_inline]]) to be built both ways.
//
// Not under ThreadSanitizer: the loader runs the choosing function before the sanitizer's
// runtime is up, and its instrumented entry then crashes the program.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LOOP_CLONES
#endif

// Put before the inner loop of a fixed-length block (`for (k = 0; k < 16; ++k)`). At -O3 GCC
// peels such a loop into straight scalar code before its vectoriser sees it, and the block then
// runs a pixel at a time (half the speed of -O2, measured); kept a loop, it is vectorised at -O2
// and -O3 alike.
#if defined(__GNUC__)
#define BLOCK_LOOP _Pragma("GCC unroll 1")
#else
#define BLOCK_LOOP
#endif
