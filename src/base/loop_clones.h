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
