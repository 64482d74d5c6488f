#pragma once
// The platform's uniform random generator (xoshiro256**), shared by both implementations so
// that a seed gives the same sequence in the game and in the tests.

#include <cstdint>

struct Prng {
  uint64_t state[4] = {0, 0, 0, 0};
};

void prngSeed(Prng& prng, double seed);
// Uniform in [0, 1), 53 random bits.
double prngNext(Prng& prng);
// The next count numbers into out, as count calls of prngNext give them.
void prngFill(Prng& prng, double* out, int64_t count);
