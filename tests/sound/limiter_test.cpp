#include "sound/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Frames of a sum of sines, all channels alike, each sine at amplitude level (1: full scale),
// starting at phase zero at frame from (silence before).
std::vector<float> sines(const std::vector<double>& hertz, double level, int32_t frames,
                         int32_t channels, int32_t from = 0) {
  std::vector<float> out(static_cast<size_t>(frames) * channels, 0.0f);
  for (int32_t f = from; f < frames; ++f) {
    double sum = 0;
    for (double h : hertz) sum += level * std::sin(kTwoPi * h * (f - from) / kRate);
    for (int32_t c = 0; c < channels; ++c) out[static_cast<size_t>(f) * channels + c] = sum;
  }
  return out;
}

// Runs the limiter over the samples in blocks of the given length, as the audio callback does.
std::vector<float> limited(KitLimiter& limiter, std::vector<float> samples, int32_t channels,
                           int32_t block) {
  const int32_t frames = static_cast<int32_t>(samples.size()) / channels;
  for (int32_t f = 0; f < frames; f += block) {
    limitBlock(limiter, samples.data() + static_cast<size_t>(f) * channels,
               std::min(block, frames - f), channels);
  }
  return samples;
}

float peakOf(const std::vector<float>& s, size_t from = 0) {
  float peak = 0;
  for (size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::fabs(s[i]));
  return peak;
}

// The largest second difference of the first channel from frame from on: what a corner in
// the waveform (a click) shows as.
float roughness(const std::vector<float>& s, int32_t channels, int32_t from) {
  float most = 0;
  for (size_t f = static_cast<size_t>(from) + 1; f + 1 < s.size() / channels; ++f) {
    const float d = s[(f + 1) * channels] - 2 * s[f * channels] + s[(f - 1) * channels];
    most = std::max(most, std::fabs(d));
  }
  return most;
}

struct StackCase {
  const char* name;
  std::vector<double> hertz;
  double level;  // of each sine
  int32_t channels;
  int32_t block;
  int32_t onset;  // frames of silence first
  bool steady;    // the same peak every few milliseconds, rather than one that keeps growing
};

class LimiterStacks : public testing::TestWithParam<StackCase> {};

TEST_P(LimiterStacks, NeverReachTheCeilingAndBendWithoutCorners) {
  const StackCase& c = GetParam();
  KitLimiter limiter;
  limiterStart(limiter, kRate);
  const std::vector<float> in = sines(c.hertz, c.level, kRate, c.channels, c.onset);
  const std::vector<float> out = limited(limiter, in, c.channels, c.block);
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_TRUE(std::isfinite(out[i])) << i;
    ASSERT_LT(std::fabs(out[i]), kLimiterCeiling) << i;
  }
  // Once the gain has come down (a few cycles) it does the work: the waveform has no corner
  // that the input lacks (a clipper's corners would be a hundred times as sharp), and steady
  // peaks sit at the threshold. A peak that grows from one cycle to the next outruns the gain
  // a little and the knee takes it.
  const int32_t settled = c.onset + kRate / 20;
  EXPECT_LE(roughness(out, c.channels, settled), 1.5f * roughness(in, c.channels, settled));
  if (c.steady) {
    EXPECT_LT(peakOf(out, static_cast<size_t>(settled) * c.channels), kLimiterThreshold * 1.01f);
  }
  const KitLimiterStats stats = limiterStats(limiter);
  EXPECT_EQ(stats.frames, kRate);
  EXPECT_GT(stats.reduced, kRate - settled);
}

const std::vector<double> kEightHarmonics = {110, 220, 330, 440, 550, 660, 770, 880};

INSTANTIATE_TEST_SUITE_P(
    FullScale, LimiterStacks,
    testing::Values(StackCase{"eightSinesStereo", kEightHarmonics, 1, 2, 2048, 0, true},
                    StackCase{"eightSinesMono", kEightHarmonics, 1, 1, 2048, 0, true},
                    StackCase{"sixteenInPhaseAfterSilence", std::vector<double>(16, 440.0), 1, 2,
                              512, 10000, true},
                    StackCase{"justOverFullScale", {1000}, 1.05, 2, 2048, 0, true},
                    StackCase{"beatingBassInSmallBlocks", {60, 61, 90, 120}, 1, 2, 37, 0, false}),
    [](const testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

TEST(Limiter, AQuietMixPassesBitForBit) {
  KitLimiter limiter;
  limiterStart(limiter, kRate);
  // Peaks just under the threshold, in every block size the device may ask for.
  const std::vector<float> in = sines({220, 330, 440}, 0.29, kRate, 2);
  for (int32_t block : {1, 256, 2048}) {
    EXPECT_EQ(limited(limiter, in, 2, block), in) << block;
  }
  EXPECT_EQ(limiterStats(limiter).reduced, 0);
}

// Quiet stretches between loud bursts that start anywhere: what the limiter does to each frame
// depends only on the frames before it, not on how the device cuts them into blocks.
TEST(Limiter, TheBlocksTheStreamComesInChangeNothing) {
  std::vector<float> in = sines({220, 330}, 0.2, kRate, 2);
  for (int32_t burst : {3000, 9001, 20000, 20450}) {
    const std::vector<float> loud = sines({100, 150}, 0.9, 300, 2);
    std::copy(loud.begin(), loud.end(), in.begin() + static_cast<ptrdiff_t>(burst) * 2);
  }
  KitLimiter one;
  limiterStart(one, kRate);
  const std::vector<float> frameByFrame = limited(one, in, 2, 1);
  ASSERT_GT(limiterStats(one).reduced, 0);
  for (int32_t block : {7, 441, 512, 1024, 4096}) {
    KitLimiter limiter;
    limiterStart(limiter, kRate);
    EXPECT_EQ(limited(limiter, in, 2, block), frameByFrame) << block;
    EXPECT_EQ(limiterStats(limiter).frames, kRate) << block;
    EXPECT_EQ(limiterStats(limiter).reduced, limiterStats(one).reduced) << block;
  }
}

TEST(Limiter, TheGainRecoversAfterALoudMoment) {
  KitLimiter limiter;
  limiterStart(limiter, kRate);
  limited(limiter, sines({100, 200, 300, 400}, 1, kRate / 5, 2), 2, 1024);
  // A constant quiet level after the burst shows the gain itself.
  const float quiet = 0.25f;
  const std::vector<float> out =
      limited(limiter, std::vector<float>(static_cast<size_t>(kRate) * 4 * 2, quiet), 2, 1024);
  const auto gainAt = [&](double seconds) {
    return out[static_cast<size_t>(seconds * kRate) * 2] / quiet;
  };
  const float low = gainAt(0.001);
  EXPECT_LT(low, 0.35f);
  EXPECT_NEAR(gainAt(0.009), low, 0.01f);  // held
  // Then a 100 ms recovery: about 1 / e of the reduction is left after it.
  EXPECT_NEAR((1 - gainAt(0.12)) / (1 - gainAt(0.02)), 0.37f, 0.04f);
  for (size_t i = 2; i < out.size(); i += 2) ASSERT_GE(out[i], out[i - 2]) << i;
  // Seconds later it is unity again: the quiet level passes exactly.
  EXPECT_EQ(gainAt(3.0), 1.0f);
  EXPECT_EQ(out.back(), quiet);
}

}  // namespace
