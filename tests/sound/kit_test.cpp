#include "sound/kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_test_files.h"
#include "support/script_audio.h"

namespace {

class Kit : public testing::Test {
 protected:
  void TearDown() override {
    kitStop();
    kitExit();
  }

  int32_t loadConstant(const std::string& name, int16_t value, int32_t frames) {
    folder.put(name, wavConstant(value, value, frames));
    int32_t wave = -1;
    EXPECT_TRUE(kitLoadWav(("Sound/" + name).c_str(), &wave)) << kitLastError();
    return wave;
  }

  ScratchSoundFolder folder;
};

// The left samples of a pulled block, in 16-bit steps.
std::vector<float> leftSteps(int32_t frames) {
  const std::vector<float> block = scriptAudioPull(frames);
  std::vector<float> left;
  for (size_t i = 0; i < block.size(); i += 2) left.push_back(block[i] * 32768.0f);
  return left;
}

TEST_F(Kit, StartOpensTheDeviceWithTheCallersWish) {
  ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  EXPECT_TRUE(scriptAudioIsOpen());
  const KitDeviceSpec& wish = scriptAudioWish();
  EXPECT_EQ(wish.rate, 44100);
  EXPECT_EQ(wish.channels, 2);
  EXPECT_EQ(wish.buffers, 3);
  EXPECT_EQ(wish.framesPerBuffer, 2048);
  EXPECT_EQ(wish.device, -1);
  EXPECT_EQ(scriptAudioPull(16), std::vector<float>(32, 0.0f));
  kitStop();
  EXPECT_FALSE(scriptAudioIsOpen());
}

TEST_F(Kit, AStartThatCannotOpenAnOutputSaysWhy) {
  scriptAudioFailOpens("ALSA: no sound card");
  EXPECT_FALSE(kitStart(44100, 2, 3, 2048, -1));
  EXPECT_STREQ(kitLastError(), "ALSA: no sound card");
  scriptAudioFailOpens("");
  EXPECT_FALSE(kitStart(44100, 6, 3, 2048, -1));
  EXPECT_STRNE(kitLastError(), "");
  EXPECT_EQ(scriptAudioOpenCount(), 0);
  EXPECT_TRUE(kitStart(44100, 2, 3, 2048, -1));
}

TEST_F(Kit, AFireAndForgetPlayIsMixedOnceAndFreesItsVoice) {
  ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  const int32_t wave = loadConstant("blip.wav", 1000, 100);
  ASSERT_TRUE(kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_EQ(scriptAudioLockDepth(), 0);
  const std::vector<float> left = leftSteps(150);
  for (size_t f = 0; f < left.size(); ++f) ASSERT_FLOAT_EQ(left[f], f < 100 ? 1000.0f : 0.0f) << f;
  // Its voice is free again: all 64 can be had, and held voices are never taken over.
  for (int32_t i = 0; i < 64; ++i) {
    int32_t sound = -1;
    ASSERT_TRUE(kitCreateSound(wave, &sound)) << i;
  }
  int32_t sound = 5;
  EXPECT_FALSE(kitCreateSound(wave, &sound));
  EXPECT_EQ(sound, -1);
  EXPECT_FALSE(kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_STRNE(kitLastError(), "");
}

TEST_F(Kit, AFullVoiceTableGivesUpTheOldestOneShotNeverALoopOrAHeldVoice) {
  ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  const int32_t held = loadConstant("held.wav", 10000, 5000);
  const int32_t loop = loadConstant("loop.wav", 1000, 5000);
  const int32_t first = loadConstant("first.wav", 100, 5000);
  const int32_t shot = loadConstant("shot.wav", 1, 5000);
  int32_t heldSound = -1;
  ASSERT_TRUE(kitPlayWave(held, 1, 1.0f, 1.0f, 0.0f, &heldSound));
  ASSERT_TRUE(kitPlayWave(loop, 0, 1.0f, 1.0f, 0.0f, nullptr));
  ASSERT_TRUE(kitPlayWave(first, 1, 1.0f, 1.0f, 0.0f, nullptr));
  for (int32_t i = 0; i < 61; ++i) ASSERT_TRUE(kitPlayWave(shot, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_FLOAT_EQ(leftSteps(1)[0], 10000 + 1000 + 100 + 61);
  ASSERT_TRUE(kitPlayWave(shot, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_FLOAT_EQ(leftSteps(1)[0], 10000 + 1000 + 62);
  ASSERT_TRUE(kitPlayWave(shot, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_FLOAT_EQ(leftSteps(1)[0], 10000 + 1000 + 62);
  EXPECT_TRUE(kitSetSoundVolume(heldSound, 1.0f));
}

TEST_F(Kit, DestroyingAWaveSilencesItsVoicesAndStaleHandlesDoNothing) {
  ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  const int32_t wave = loadConstant("hum.wav", 500, 300);
  int32_t sound = -1;
  ASSERT_TRUE(kitCreateSound(wave, &sound));
  ASSERT_TRUE(kitPlaySound(sound, -1));
  EXPECT_FLOAT_EQ(leftSteps(400)[399], 500.0f);
  ASSERT_TRUE(kitDestroyWave(wave));
  EXPECT_EQ(leftSteps(10), std::vector<float>(10, 0.0f));
  EXPECT_FALSE(kitSetSoundVolume(sound, 1.0f));
  EXPECT_FALSE(kitDestroySound(sound));
  EXPECT_FALSE(kitDestroyWave(wave));
  EXPECT_EQ(kitWaveFrames(wave), -1);
  // The next wave may take the same slot; the old handle still reaches nothing.
  const int32_t next = loadConstant("other.wav", 700, 300);
  EXPECT_NE(next, wave);
  EXPECT_FALSE(kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_FALSE(kitPlayWave(-1, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_EQ(leftSteps(10), std::vector<float>(10, 0.0f));
  EXPECT_EQ(scriptAudioLockDepth(), 0);
}

TEST_F(Kit, AMonoOutputAtHalfTheRatePlaysWavesAtTheirPitch) {
  ASSERT_TRUE(kitStart(22050, 1, 3, 2048, -1));
  const int32_t wave = loadConstant("tone.wav", 3000, 100);
  ASSERT_TRUE(kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr));
  const std::vector<float> block = scriptAudioPull(80);
  ASSERT_EQ(block.size(), 80u);
  for (size_t f = 0; f < block.size(); ++f) {
    ASSERT_FLOAT_EQ(block[f] * 32768.0f, f < 50 ? 3000.0f : 0.0f) << f;
  }
}

struct LoadCase {
  const char* fixture;
  bool mp3;
  int64_t frames;  // at 44100 Hz
};

class KitLoad : public Kit, public testing::WithParamInterface<LoadCase> {};

TEST_P(KitLoad, KeepsEveryWaveAt44100Hz) {
  const LoadCase& c = GetParam();
  folder.put("track", readBytes(soundFixture(c.fixture)));
  int32_t wave = -1;
  ASSERT_TRUE(c.mp3 ? kitLoadMp3("Sound/track", &wave, "") : kitLoadWav("Sound/track", &wave))
      << kitLastError();
  EXPECT_GE(wave, 0);
  EXPECT_EQ(kitWaveFrames(wave), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KitLoad,
                         testing::Values(LoadCase{"sweep44.wav", false, 13230},
                                         LoadCase{"sweep22_mono.wav", false, 13230},
                                         LoadCase{"sweep44_cbr.mp3", true, 13230},
                                         LoadCase{"sweep22_mono.mp3", true, 13230}));

TEST_F(Kit, BadFilesFailCleanlyNamingTheFile) {
  std::vector<uint8_t> cut = readBytes(soundFixture("sweep44_cbr.mp3"));
  cut.resize(cut.size() / 2);
  folder.put("cut.mp3", cut);
  folder.put("junk.mp3", std::vector<uint8_t>(5000, 0x5A));
  folder.put("junk.wav", std::vector<uint8_t>(5000, 0x5A));
  for (const char* name : {"Sound/cut.mp3", "Sound/junk.mp3", "Sound/missing.mp3"}) {
    int32_t wave = 77;
    EXPECT_FALSE(kitLoadMp3(name, &wave, "")) << name;
    EXPECT_NE(std::string(kitLastError()).find(name), std::string::npos) << kitLastError();
  }
  int32_t wave = 77;
  EXPECT_FALSE(kitLoadWav("Sound/junk.wav", &wave));
  EXPECT_FALSE(kitLoadWav("Sound/missing.wav", &wave));
  EXPECT_FALSE(kitLoadWav("Sound/cut.mp3", &wave));
}

}  // namespace
