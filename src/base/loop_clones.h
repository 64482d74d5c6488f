#pragma once
// Put before the inner loop of a fixed-length block (`for (k = 0; k < 16; ++k)`). At -O3 GCC
// peels such a loop into straight scalar code before its vectoriser sees it, and the block then
// runs a pixel at a time (half the speed of -O2, measured); kept a loop, it is vectorised at -O2
// and -O3 alike.
#if defined(__GNUC__)
#define BLOCK_LOOP _Pragma("GCC unroll 1")
#else
#define BLOCK_LOOP
#endif

// Loops written with AVX2 intrinsics are picked at run time, where MARUK_AVX2 is set, by asking
// the processor once.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MARUK_AVX2 1
inline bool cpuHasAvx2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return has;
}
#endif
