/*
 * Mixes voices over 16-bit stereo waves into float blocks and compares the output with values
 * worked out by hand, mostly from a ramp whose samples tell which frame they came from. A test
 * points voices at a wave and calls the mix helper once per block. Position and state live in the
 * voices between calls, so the order of mixes and of edits to a voice or wave matters.
 * Parameterised suites cover looping, pan and speed, and waves that grow while they play.
 */
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A wave whose left sample at frame i is 100 + i and whose right one is its negative.
struct RampWave {
  std::vector<int16_t> samples;
  KitWave wave;
  // The pointer is taken after the loop because push_back may move the buffer. It points into this
  // object's own vector, so the ramp must outlive the voices that play it, and a copy's wave would
  // still refer to the original's samples.
  explicit RampWave(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      samples.push_back(static_cast<int16_t>(100 + i));
      samples.push_back(static_cast<int16_t>(-(100 + i)));
    }
    wave.samples = samples.data();
    wave.frames = frames;
  }
};

KitVoice playing(const KitWave& wave, int32_t loops = 1, float volume = 1.0f) {
  KitVoice v;
  v.state = kVoicePlaying;
  v.wave = &wave;
  v.loopsLeft = loops;
  v.volume = volume;
  return v;
}

std::vector<float> mix(std::vector<KitVoice>& voices, int32_t frames, int32_t channels = 2) {
  // Filled with 123 so that a sample the mixer skips, or adds to instead of overwriting, stands
  // out even where silence is expected.
  std::vector<float> out(static_cast<size_t>(frames) * channels, 123.0f);
  mixBlock(voices.data(), static_cast<int32_t>(voices.size()), out.data(), frames, channels, 1.0);
  return out;
}

float level(int32_t sample) {
  return static_cast<float>(sample) / 32768.0f;
}

TEST(Mixer, TwoPlaysOfOneWaveOverlap) {
  RampWave ramp(1000);
  std::vector<KitVoice> voices = {playing(ramp.wave)};
  mix(voices, 64);
  voices.push_back(playing(ramp.wave));  // the second shot, 64 frames behind the first
  const std::vector<float> out = mix(voices, 64);
  for (int32_t f = 0; f < 64; ++f) {
    // The first voice has moved on to frame 64 while the second starts at 0, so output frame 0 is
    // 164 + 100 = 264 wave units.
    ASSERT_FLOAT_EQ(out[f * 2], level(100 + 64 + f) + level(100 + f)) << f;
    ASSERT_FLOAT_EQ(out[f * 2 + 1], -out[f * 2]) << f;
  }
}

struct LoopCase {
  const char* name;
  int32_t loops;  // 0: forever
  float speed;
};

class MixerLoops : public testing::TestWithParam<LoopCase> {};

// Plays of a 100-frame ramp, mixed in blocks that do not divide it, so its end falls inside
// blocks and, off unit speed, between two frames.
TEST_P(MixerLoops, RepeatSeamlesslyAcrossTheEnd) {
  const LoopCase& c = GetParam();
  RampWave ramp(100);
  std::vector<KitVoice> voices = {playing(ramp.wave, c.loops)};
  voices[0].speed = c.speed;
  for (int32_t block = 0; block < 6; ++block) {
    const std::vector<float> out = mix(voices, 70);
    for (int32_t f = 0; f < 70; ++f) {
      // The position is worked out from the very first frame, so an error that builds up from
      // block to block shows. At speed 1.75, output frame 57 is at 99.75: play 0, frame 99, frac
      // 0.75.
      const double at = (block * 70 + f) * static_cast<double>(c.speed);
      const int32_t play = static_cast<int32_t>(at / 100);
      const int32_t frame = static_cast<int32_t>(at) % 100;
      const double frac = at - static_cast<int32_t>(at);
      const bool lastPlay = c.loops > 0 && play == c.loops - 1;
      // After frame 99 the blend runs towards frame 0 of the next play, or towards silence in the
      // last one. At 99.75 that gives 199 * 0.25 + 100 * 0.75 = 124.75; at 299.25, in the third of
      // three plays, 199 * 0.75 = 149.25.
      const double next = frame < 99 ? 100 + frame + 1 : (lastPlay ? 0 : 100);
      const double expected =
          c.loops > 0 && play >= c.loops ? 0 : (100 + frame) * (1 - frac) + next * frac;
      ASSERT_NEAR(out[f * 2], expected / 32768.0, 1e-6) << block << " " << f;
    }
  }
  // Counted plays end with a free voice.
  EXPECT_EQ(voices[0].state, c.loops == 0 ? kVoicePlaying : kVoiceFree);
  EXPECT_EQ(voices[0].wave, c.loops == 0 ? &ramp.wave : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Voices, MixerLoops,
    testing::Values(LoopCase{"forever", 0, 1.0f}, LoopCase{"foreverFaster", 0, 1.5f},
                    LoopCase{"threeTimes", 3, 1.0f}, LoopCase{"threeTimesFaster", 3, 1.75f}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(Mixer, AHeldVoiceOnlyStopsAtItsEnd) {
  RampWave ramp(50);
  std::vector<KitVoice> voices = {playing(ramp.wave)};
  // With kept set, the end of the last play leaves the voice idle and still pointing at its wave,
  // where otherwise it becomes free with a null pointer. The state has to change in this call,
  // although no output frame lies past the end.
  voices[0].kept = -1;
  mix(voices, 50);  // ends exactly with the block
  EXPECT_EQ(voices[0].state, kVoiceIdle);
  EXPECT_EQ(voices[0].wave, &ramp.wave);
  const std::vector<float> out = mix(voices, 10);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(Mixer, VolumeChangeShowsInTheVeryNextBlock) {
  RampWave ramp(1000);
  std::vector<KitVoice> voices = {playing(ramp.wave)};
  mix(voices, 32);
  // The new volume applies in full from the first frame, with no glide from the old one: 132 wave
  // units come out as 33.
  voices[0].volume = 0.25f;
  const std::vector<float> out = mix(voices, 32);
  for (int32_t f = 0; f < 32; ++f) ASSERT_FLOAT_EQ(out[f * 2], level(100 + 32 + f) * 0.25f) << f;
}

// The limiter after the mix needs to see how far the sum goes past full scale.
TEST(Mixer, LoudVoicesAddUpPastFullScaleWithoutWrapping) {
  std::vector<int16_t> loud = {30000, -30000, 30000, -30000};
  KitWave wave{loud.data(), 2};
  std::vector<KitVoice> voices = {playing(wave, 0), playing(wave, 0), playing(wave, 0)};
  // About 2.75, and exact in float because 32768 is a power of two, so the vectors can be compared
  // for equality.
  const float sum = level(30000) * 3;
  EXPECT_EQ(mix(voices, 2), (std::vector<float>{sum, -sum, sum, -sum}));
}

struct PanSpeedCase {
  const char* name;
  float pan;
  float speed;
  // expected first three left and right samples, in wave units
  float left[3];
  float right[3];
};

class MixerPanSpeed : public testing::TestWithParam<PanSpeedCase> {};

// Pan only lowers the far side: at 0.5 the right channel keeps its level and the left is halved. A
// pan of 7 acts as 1. A speed of 0 still moves the voice on by 1/16 of a frame per output frame,
// from 100 to 100.0625.
TEST_P(MixerPanSpeed, AreHonoured) {
  const PanSpeedCase& c = GetParam();
  RampWave ramp(100);
  std::vector<KitVoice> voices = {playing(ramp.wave)};
  voices[0].pan = c.pan;
  voices[0].speed = c.speed;
  const std::vector<float> out = mix(voices, 3);
  for (int32_t f = 0; f < 3; ++f) {
    EXPECT_NEAR(out[f * 2], c.left[f] / 32768.0f, 1e-6) << f;
    EXPECT_NEAR(out[f * 2 + 1], c.right[f] / 32768.0f, 1e-6) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Voices, MixerPanSpeed,
    testing::Values(
        PanSpeedCase{"centre", 0.0f, 1.0f, {100, 101, 102}, {-100, -101, -102}},
        PanSpeedCase{"left", -1.0f, 1.0f, {100, 101, 102}, {0, 0, 0}},
        PanSpeedCase{"halfRight", 0.5f, 1.0f, {50, 50.5f, 51}, {-100, -101, -102}},
        PanSpeedCase{"beyondRight", 7.0f, 1.0f, {0, 0, 0}, {-100, -101, -102}},
        PanSpeedCase{"double", 0.0f, 2.0f, {100, 102, 104}, {-100, -102, -104}},
        PanSpeedCase{"half", 0.0f, 0.5f, {100, 100.5f, 101}, {-100, -100.5f, -101}},
        PanSpeedCase{
            "stalled", 0.0f, 0.0f, {100, 100.0625f, 100.125f}, {-100, -100.0625f, -100.125f}}),
    [](const testing::TestParamInfo<PanSpeedCase>& info) { return std::string(info.param.name); });

TEST(Mixer, ADoubleSpeedOneShotEndsInHalfTheTime) {
  RampWave ramp(100);
  std::vector<KitVoice> voices = {playing(ramp.wave)};
  voices[0].speed = 2.0f;
  const std::vector<float> out = mix(voices, 60);
  // Output frame 49 reads wave frame 98, worth 198. Frame 50 would read wave frame 100, one past
  // the end, so it is silent and the voice is freed within this block.
  EXPECT_FLOAT_EQ(out[49 * 2], level(198));
  EXPECT_FLOAT_EQ(out[50 * 2], 0.0f);
  EXPECT_EQ(voices[0].state, kVoiceFree);
}

TEST(Mixer, AWaveThatGrowsKeepsPlaying) {
  RampWave ramp(100);
  KitWave growing{ramp.samples.data(), 40};
  std::vector<KitVoice> voices = {playing(growing)};
  voices[0].kept = -1;
  // Stops at frame 30 of 40. The next block runs past the old end to frame 59, which works only if
  // the mixer looks at the wave's frame count afresh.
  mix(voices, 30);
  growing.frames = 100;  // more decoded before the voice got to the end
  const std::vector<float> out = mix(voices, 30);
  EXPECT_FLOAT_EQ(out[29 * 2], level(100 + 59));
  EXPECT_EQ(voices[0].state, kVoicePlaying);
}

struct GrowCase {
  const char* name;
  int32_t loops;  // 0: forever
};

class MixerGrowing : public testing::TestWithParam<GrowCase> {};

// The left samples of a block, in wave units.
std::vector<float> lefts(const std::vector<float>& out) {
  std::vector<float> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i] * 32768.0f);
  return left;
}

// What a unit-speed ramp voice plays in a block of 70: frames from first on, silence from the
// frame called last on.
std::vector<float> rampFrom(int32_t first, int32_t last) {
  // For example, first 40 and last 100 give 140 to 199 in the first 60 places and zeros in the
  // last 10; equal arguments give a silent block.
  std::vector<float> expected(70, 0.0f);
  for (int32_t f = 0; first + f < last && f < 70; ++f)
    expected[f] = static_cast<float>(100 + first + f);
  return expected;
}

TEST_P(MixerGrowing, WaitsAtTheEndOfWhatIsThereAndGoesOnWhenMoreComes) {
  const GrowCase& c = GetParam();
  RampWave ramp(100);
  ramp.wave.frames = 0;
  // While growing is set, running out of frames means waiting: the voice plays silence, keeps its
  // position and stays in the playing state, even for a single play. Once it is cleared, the same
  // position counts as the real end.
  ramp.wave.growing = -1;
  std::vector<KitVoice> voices = {playing(ramp.wave, c.loops)};
  EXPECT_EQ(lefts(mix(voices, 70)), rampFrom(0, 0));
  ramp.wave.frames = 40;
  EXPECT_EQ(lefts(mix(voices, 70)), rampFrom(0, 40));
  ramp.wave.frames = 100;
  EXPECT_EQ(lefts(mix(voices, 70)), rampFrom(40, 100));
  EXPECT_EQ(voices[0].state, kVoicePlaying);
  // Whole now: a repeating voice starts over, a single play ends.
  ramp.wave.growing = 0;
  EXPECT_EQ(lefts(mix(voices, 70)), c.loops == 1 ? rampFrom(0, 0) : rampFrom(0, 100));
  EXPECT_EQ(voices[0].state, c.loops == 1 ? kVoiceFree : kVoicePlaying);
}

INSTANTIATE_TEST_SUITE_P(Voices, MixerGrowing,
                         testing::Values(GrowCase{"forever", 0}, GrowCase{"once", 1},
                                         GrowCase{"threeTimes", 3}),
                         [](const testing::TestParamInfo<GrowCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Mixer, AVoiceBetweenFramesAwaitsTheFrameThatFollows) {
  RampWave ramp(100);
  ramp.wave.frames = 40;
  ramp.wave.growing = -1;
  std::vector<KitVoice> voices = {playing(ramp.wave, 0)};
  voices[0].speed = 1.5f;
  // At 37.5 it blends frames 37 and 38, at 39 it plays 39; 40.5 needs frame 41.
  const std::vector<float> first = lefts(mix(voices, 30));
  EXPECT_FLOAT_EQ(first[25], 100 + 37.5f);
  EXPECT_FLOAT_EQ(first[26], 100 + 39.0f);
  EXPECT_EQ(std::vector<float>(first.begin() + 27, first.end()), std::vector<float>(3, 0.0f));
  ramp.wave.frames = 100;
  // The position stayed at 40.5 through the three silent frames, so this block opens with the
  // blend of frames 40 and 41 and nothing is skipped.
  EXPECT_FLOAT_EQ(lefts(mix(voices, 1))[0], 100 + 40.5f);
}

}  // namespace
