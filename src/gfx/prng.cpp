/*
 * Spreads a seed over four state words, then steps them once per number; prngNext and prngFill
 * share that step, so their calls mix freely.
 */
#include "gfx/prng.h"

#include <cstring>

namespace {

uint64_t splitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
  // k must stay within 1 to 63, since a shift by 64 is undefined.
  return (x << k) | (x >> (64 - k));
}

double next(uint64_t* s) {
  const uint64_t result = rotl(s[1] * 5, 7) * 9;
  // Taken before s[1] changes below.
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return static_cast<double>(result >> 11) * 0x1.0p-53;
}

}  // namespace

void prngSeed(Prng& prng, double seed) {
  uint64_t bits = 0;
  // Copies the bit pattern, so 0.25 and 0.5 seed differently, as do 0.0 and -0.0.
  std::memcpy(&bits, &seed, sizeof bits);
  for (auto& word : prng.state) word = splitMix(bits);
}

double prngNext(Prng& prng) {
  return next(prng.state);
}

void prngFill(Prng& prng, double* out, int64_t count) {
  // The state in locals, so that the stores to out need not be read back.
  uint64_t s[4] = {prng.state[0], prng.state[1], prng.state[2], prng.state[3]};
  for (int64_t i = 0; i < count; ++i) out[i] = next(s);
  // Without this write-back the next call would repeat these numbers.
  for (int k = 0; k < 4; ++k) prng.state[k] = s[k];
}
