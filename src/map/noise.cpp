/*
 * Computes smooth pseudo-random terrain values from an integer hash, with no stored state, so a
 * point gives the same value each time. Hashed lattice points are blurred with their neighbours,
 * blended across a cell by a cosine curve and summed over four octaves. One terrainNoise call
 * costs 4 x 4 x 9 = 144 hashes.
 */
#include "map/noise.h"

#include <cmath>
#include <numbers>

namespace {

struct OctaveConstants {
  uint32_t a;
  uint32_t b;
  uint32_t c;
};

constexpr OctaveConstants kOctaves[4] = {
    {15731u, 789221u, 1376312589u},
    {12263u, 102983u, 1376312589u},
    {21317u, 789221u, 1376312589u},
    {13693u, 104729u, 1376312589u},
};

// Nearest whole number as a 32-bit lattice coordinate; values beyond the int32 range wrap
// like the lattice arithmetic itself, NaN reads as 0.
int32_t latticeCoordinate(double value) {
  if (!std::isfinite(value)) return 0;
  // The remainder fits in an int64, where a huge double would not, and the cast to uint32 wraps
  // negatives: 4294967297 becomes 1 and -1 stays -1.
  const double wrapped = std::fmod(std::round(value), 4294967296.0);
  const auto low = static_cast<uint32_t>(static_cast<int64_t>(wrapped));
  return static_cast<int32_t>(low);
}

}  // namespace

double latticeNoise(int32_t octave, int32_t x, int32_t y) {
  const OctaveConstants& k = kOctaves[static_cast<uint32_t>(octave) & 3u];
  // Unsigned throughout: the hash relies on wrap-around, which signed overflow would not give.
  uint32_t n = static_cast<uint32_t>(x) + 57u * static_cast<uint32_t>(y);
  n = (n << 13) ^ n;
  const uint32_t v = (n * (n * n * k.a + k.b) + k.c) & 0x7FFFFFFFu;
  // v spans 0 to 2^31 - 1, so the quotient stays below 2 and the result above -1.
  return 1.0 - v / 1073741824.0;
}

double smoothNoise(int32_t octave, double x, double y) {
  auto at = [&](double dx, double dy) {
    return latticeNoise(octave, latticeCoordinate(x + dx), latticeCoordinate(y + dy));
  };
  // The weights 4/16, 4/8 and 1/4 add up to 1, so the blur does not widen the range.
  const double corners = (at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1)) / 16.0;
  const double sides = (at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1)) / 8.0;
  const double centre = at(0, 0) / 4.0;
  return sides + corners + centre;
}

double cosineInterpolate(double a, double b, double t) {
  const double f = (1.0 - std::cos(t * std::numbers::pi)) * 0.5;
  return a * (1.0 - f) + b * f;
}

double interpolatedNoise(int32_t octave, double x, double y) {
  // Floor, unlike truncation, keeps fx from going negative left of zero: x = -0.25 gives ix = -1
  // and fx = 0.75.
  const double ix = std::floor(x);
  const double fx = x - ix;
  const double iy = std::floor(y);
  const double fy = y - iy;
  const double s00 = smoothNoise(octave, ix, iy);
  const double s10 = smoothNoise(octave, ix + 1.0, iy);
  const double s01 = smoothNoise(octave, ix, iy + 1.0);
  const double s11 = smoothNoise(octave, ix + 1.0, iy + 1.0);
  return cosineInterpolate(cosineInterpolate(s00, s10, fx), cosineInterpolate(s01, s11, fx), fy);
}

double terrainNoise(double x, double y) {
  double sum = 0.0;
  double frequency = 1.0;
  for (int32_t octave = 0; octave < 4; ++octave) {
    sum += interpolatedNoise(octave, x * frequency, y * frequency) * 1.0;
    frequency *= 2.0;
  }
  return sum;
}
