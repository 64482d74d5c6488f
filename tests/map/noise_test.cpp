#include "map/noise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(LatticeNoise, KnownLatticeValues) {
  const double origin = 1.0 - 1376312589.0 / 1073741824.0;  // about -0.282
  for (int32_t octave = 0; octave < 4; ++octave) {
    EXPECT_DOUBLE_EQ(latticeNoise(octave, 0, 0), origin) << "octave " << octave;
  }
  EXPECT_NEAR(latticeNoise(0, 1, 0), -0.226, 0.0005);
  EXPECT_NEAR(latticeNoise(0, 0, 1), 0.204, 0.0005);
}

TEST(LatticeNoise, CoordinatesWrapInThirtyTwoBits) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // x + 57 y is the same lattice point modulo 2^32.
  EXPECT_DOUBLE_EQ(latticeNoise(1, -57, 1), latticeNoise(1, 0, 0));
  EXPECT_DOUBLE_EQ(latticeNoise(2, 57, -1), latticeNoise(2, 0, 0));
  // The top bit alone is shifted out and squared away: only C survives, as at the origin.
  EXPECT_DOUBLE_EQ(latticeNoise(3, kMin, 0), latticeNoise(3, 0, 0));
  for (int32_t octave = 0; octave < 4; ++octave) {
    for (const auto& [x, y] :
         {std::pair{-1, 0}, {0, -1}, {kMin, kMin}, {kMax, kMax}, {kMin, kMax}}) {
      const double v = latticeNoise(octave, x, y);
      EXPECT_GT(v, -1.0);
      EXPECT_LE(v, 1.0);
    }
  }
}

TEST(SmoothNoise, RoundsEachCoordinateToNearest) {
  EXPECT_DOUBLE_EQ(smoothNoise(0, 0.4, -0.4), smoothNoise(0, 0.0, 0.0));
  EXPECT_DOUBLE_EQ(smoothNoise(0, 0.6, 2.0), smoothNoise(0, 1.0, 2.0));
  EXPECT_NE(smoothNoise(0, 1.0, 2.0), smoothNoise(0, 0.0, 2.0));
}

TEST(CosineInterpolate, EndsAndMiddle) {
  EXPECT_DOUBLE_EQ(cosineInterpolate(2.0, 6.0, 0.0), 2.0);
  EXPECT_NEAR(cosineInterpolate(2.0, 6.0, 1.0), 6.0, 1e-12);
  EXPECT_NEAR(cosineInterpolate(2.0, 6.0, 0.5), 4.0, 1e-7);
  // Eased, not linear: a quarter of the way gives less than a quarter of the span.
  EXPECT_LT(cosineInterpolate(0.0, 1.0, 0.25), 0.25);
}

TEST(InterpolatedNoise, MeetsSmoothNoiseOnTheLattice) {
  EXPECT_DOUBLE_EQ(interpolatedNoise(2, 3.0, -4.0), smoothNoise(2, 3.0, -4.0));
  const double between = interpolatedNoise(2, 3.5, -4.0);
  const double mean = (smoothNoise(2, 3.0, -4.0) + smoothNoise(2, 4.0, -4.0)) / 2.0;
  EXPECT_NEAR(between, mean, 1e-7);
}

TEST(TerrainNoise, KnownValueAtOrigin) {
  EXPECT_NEAR(terrainNoise(0.0, 0.0), -0.685, 0.0005);
}

}  // namespace
