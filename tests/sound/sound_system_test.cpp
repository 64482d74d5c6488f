/*
 * Drives the sound manager against a scripted audio device and checks its tables, its messages and
 * the levels that come out. Each test runs in a scratch folder, since the manager reads from the
 * relative path Sound/. Loading returns a wave handle or -1, and starting music turns such a
 * handle into a playing voice kept in currentMusic or nextMusic. The crossfade tests put different
 * hums on the left and right channels, so that one pulled block shows the volume of each track
 * separately. Apart from the failed start, init() comes before any other call.
 */
#include "sound/sound_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>

#include "base/content_budget.h"
#include "platform/script/script.h"
#include "platform/script/script_audio.h"
#include "sound/kit.h"
#include "sound/sound_test_files.h"
#include "support/lowered_budget.h"

namespace {

// The scratch folder is entered when the fixture is constructed, before the test body runs, and
// left only after TearDown. Some tests call shutdown() themselves, so it has to bear being called
// a second time.
class SoundSystem : public testing::Test {
 protected:
  void TearDown() override { shutdown(sound); }

  // Starts the manager with a left-only and a right-only hum at half scale and one on both
  // channels at a quarter, loaded as effects so their levels are exact.
  void startWithHums() {
    // A sample of 16384 is 16384 / 32768 = 0.5 in the output, and 8192 is 0.25. The failed
    // assertions in here leave only this helper, not the test that called it.
    init(sound);
    ASSERT_TRUE(scriptAudioIsOpen());
    folder.put("left.wav", wavConstant(16384, 0, 4000));
    folder.put("right.wav", wavConstant(0, 16384, 4000));
    folder.put("both.wav", wavConstant(8192, 8192, 4000));
    left = loadEffect(sound, "left");
    right = loadEffect(sound, "right");
    both = loadEffect(sound, "both");
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    ASSERT_GE(both, 0);
  }

  // Plays the left hum as the current track at full volume.
  void leftHumPlaying() {
    startWithHums();
    startMusic(sound, left);
    // Ten steps of 0.1 add up to slightly less than 1.0 in binary floating point, so an eleventh
    // is needed to finish the fade from silence.
    for (int i = 0; i < 11; ++i) updateCrossfade(sound, 0.1);
    ASSERT_EQ(sound.crossfading, 0);
  }

  // The left and right output in the next block.
  std::pair<float, float> levels() {
    // The block is interleaved, so its first two floats are the left and right of one frame. Each
    // call also moves playback on by 8 frames.
    const std::vector<float> block = scriptAudioPull(8);
    return {block.at(0), block.at(1)};
  }

  CSoundSystem sound;
  ScratchSoundFolder folder;
  // Wave handles of the three hums; -1 is what a failed load returns.
  int32_t left = -1, right = -1, both = -1;
};

TEST_F(SoundSystem, InitStartsTheKitAndMakesBothTables) {
  init(sound);
  const KitDeviceSpec& wish = scriptAudioWish();
  EXPECT_TRUE(scriptAudioIsOpen());
  EXPECT_EQ(wish.rate, 44100);
  EXPECT_EQ(wish.channels, 2);
  EXPECT_EQ(wish.buffers, 3);
  EXPECT_EQ(wish.framesPerBuffer, 2048);
  EXPECT_EQ(wish.device, -1);
  EXPECT_EQ(sound.effectCapacity, 32);
  EXPECT_EQ(sound.effects.size(), 32u);
  EXPECT_EQ(sound.musicCapacity, 4);
  EXPECT_EQ(sound.music.size(), 4u);
  EXPECT_EQ(sound.effectCount + sound.musicCount, 0);
  EXPECT_EQ(sound.currentMusic, -1);
  // Here -1 means that no voice is playing.
  EXPECT_EQ(sound.nextMusic, -1);
  EXPECT_TRUE(scriptLines().empty());
}

TEST_F(SoundSystem, AFailedInitSaysWhyWaitsAndLeavesASilentManager) {
  scriptAudioFailOpens("ALSA: cannot find card '0'");
  // Both files are really there, so the loads below can fail only because the manager never
  // started.
  folder.put("beep.wav", wavConstant(100, 100, 10));
  folder.put("song.mp3", readBytes(soundFixture("sweep44_cbr.mp3")));
  init(sound);
  EXPECT_EQ(scriptLines(),
            (std::vector<std::string>{"error: fbs_Init() !", "ALSA: cannot find card '0'"}));
  EXPECT_EQ(scriptWaitKeyCount(), 1);
  EXPECT_EQ(sound.effectCapacity, 0);
  EXPECT_TRUE(sound.effects.empty());
  EXPECT_TRUE(sound.music.empty());

  // After a failed start every call has to do nothing, and quietly: the line count and the key
  // waits checked at the end are still those of init().
  EXPECT_EQ(loadEffect(sound, "beep"), -1);
  EXPECT_EQ(loadMusic(sound, "song"), -1);
  playEffect(sound, 0);
  startMusic(sound, 0);
  startMusic(sound, -1);
  updateCrossfade(sound, 0.1);
  unloadAll(sound);
  shutdown(sound);
  EXPECT_EQ(scriptLines().size(), 2u);
  EXPECT_EQ(scriptWaitKeyCount(), 1);
  EXPECT_EQ(sound.effectCount + sound.musicCount, 0);
}

TEST_F(SoundSystem, EachNameIsLoadedOnceAndNamesAreCaseSensitive) {
  init(sound);
  folder.put("beep.wav", wavConstant(100, 100, 10));
  const int32_t beep = loadEffect(sound, "beep");
  ASSERT_GE(beep, 0);
  folder.remove("beep.wav");  // a second read would fail now
  EXPECT_EQ(loadEffect(sound, "beep"), beep);
  EXPECT_EQ(sound.effectCount, 1);
  EXPECT_TRUE(scriptLines().empty());

  // With beep.wav gone, this failure shows that the table did not match the name regardless of
  // case. The failed name takes no slot, so the later load lands in slot 1.
  EXPECT_EQ(loadEffect(sound, "Beep"), -1);
  EXPECT_EQ(scriptLines(), std::vector<std::string>{"couldn't load sound file:Sound/Beep.wav"});
  folder.put("Beep.wav", wavConstant(100, 100, 10));
  const int32_t upper = loadEffect(sound, "Beep");
  EXPECT_GE(upper, 0);
  EXPECT_NE(upper, beep);
  EXPECT_EQ(sound.effects[1].name, "Beep");
  EXPECT_EQ(sound.effectCount, 2);
}

TEST_F(SoundSystem, TablesDoubleWhenTheyFillUp) {
  init(sound);
  for (int i = 1; i <= 32; ++i) {
    const std::string name = "fx" + std::to_string(i);
    folder.put(name + ".wav", wavConstant(static_cast<int16_t>(i), 0, 4));
    ASSERT_GE(loadEffect(sound, name), 0) << i;
    // The table grows as soon as its last slot is taken, not when the next name needs one: after
    // load 31 the capacity is 32, after load 32 it is 64. That leaves a free slot after every
    // load.
    EXPECT_EQ(sound.effectCapacity, i < 32 ? 32 : 64) << i;
  }
  EXPECT_EQ(sound.effects.size(), 64u);
  EXPECT_EQ(sound.effects[31].name, "fx32");
  EXPECT_TRUE(sound.effects[32].name.empty());

  const std::vector<uint8_t> track = readBytes(soundFixture("sweep44_cbr.mp3"));
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "track" + std::to_string(i);
    // The same bytes go under four names, because a repeated name would return the wave already
    // loaded and take no slot.
    folder.put(name + ".mp3", track);
    ASSERT_GE(loadMusic(sound, name), 0) << i;
    EXPECT_EQ(sound.musicCapacity, i < 4 ? 4 : 8) << i;
  }
  EXPECT_EQ(sound.music.size(), 8u);
  EXPECT_EQ(sound.musicCount, 4);
}

// Effect names come from the weapon table: one that is not a plain name loads nothing, and the
// line shows its bytes escaped.
TEST_F(SoundSystem, ANameThatIsNotPlainIsAFailedLoadShownEscaped) {
  init(sound);
  // This file and the copy in sub/ are valid waves, so the first two names below lead to real
  // files and are refused for their form alone.
  folder.put("laser.wav", wavConstant(1, 1, 4));
  std::filesystem::create_directories("Sound/sub");
  folder.put("sub/laser.wav", wavConstant(1, 1, 4));
  // The length given for the third name keeps its zero byte, which would otherwise end the string.
  // The fourth is a terminal sequence that would set the window title if printed raw.
  const struct {
    std::string name, line;
  } cases[] = {
      {"sub/laser", "couldn't load sound file:Sound/sub/laser.wav"},
      {"../Sound/laser", "couldn't load sound file:Sound/../Sound/laser.wav"},
      {std::string("laser\0", 6), "couldn't load sound file:Sound/laser\\x00.wav"},
      {"\x1b]0;t\x07", "couldn't load sound file:Sound/\\x1B]0;t\\x07.wav"},
  };
  for (const auto& c : cases) {
    scriptClearLines();
    EXPECT_EQ(loadEffect(sound, c.name), -1) << c.line;
    EXPECT_EQ(scriptLines(), std::vector<std::string>{c.line});
  }
  EXPECT_EQ(sound.effectCount, 0);
}

TEST_F(SoundSystem, AFifoInTheSoundFolderIsAFailedLoadAndNeverBlocks) {
  init(sound);
  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
  // here, so a plain open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo("Sound/pipe.wav", 0600), 0);
  ASSERT_EQ(mkfifo("Sound/pipe.mp3", 0600), 0);
  EXPECT_EQ(loadEffect(sound, "pipe"), -1);
  EXPECT_EQ(loadMusic(sound, "pipe"), -1);
  EXPECT_EQ(scriptLines(), (std::vector<std::string>{"couldn't load sound file:Sound/pipe.wav",
                                                     "couldn't load music file:Sound/pipe.mp3"}));
}

// A budget lowered to a megabyte or two above what is in use: a few half-megabyte effects fit, the
// rest are refused with the budget named, and unloading gives all of it back.
TEST_F(SoundSystem, EffectsPastTheContentBudgetFailAndUnloadingGivesItBack) {
  init(sound);
  // Taken after init() and before the first load, so that the differences below count only the
  // effects.
  const int64_t before = contentInUse();
  LoweredContentBudget lowered(budgetWithRoomOfAMegabyteOrTwo());
  const int32_t frames = 131'072;  // 3 s at 44100 Hz, 512 KB as the kit keeps it
  folder.put("long.wav", wavConstant(1, 1, frames));
  int32_t loaded = 0;
  for (int32_t i = 0; i < 8; ++i) {
    // Every copy needs its own name, because a name already in the table is not loaded or charged
    // again.
    std::filesystem::copy_file("Sound/long.wav", "Sound/long" + std::to_string(i) + ".wav");
    if (loadEffect(sound, "long" + std::to_string(i)) >= 0) ++loaded;
  }
  EXPECT_GE(loaded, 2);
  // Only whole effects count: with 1.5 MB of room, 1572864 / 524288 gives 3. All eight would need
  // 4 MB, so the last one is sure to be refused and its message is the one left in kitLastError().
  EXPECT_EQ(loaded, (contentBudget() - before) / (int64_t{frames} * 4));
  EXPECT_EQ(contentInUse(), before + int64_t{loaded} * frames * 4);
  EXPECT_EQ(kitLastError(), "Sound/long" + std::to_string(7) + ".wav: the " +
                                std::to_string(contentBudget() / kMegabyte) +
                                " MB content budget is used up");
  unloadAll(sound);
  EXPECT_EQ(contentInUse(), before);
}

struct MissingCase {
  const char* name;
  bool music;
  std::vector<uint8_t> content;  // what lies there at first; empty: no file at all
  const char* line;
};

// The first half of a good track: it starts as valid MP3 but breaks off, and the load has to
// refuse it rather than keep the part that can be played.
std::vector<uint8_t> halfOfTrack() {
  std::vector<uint8_t> bytes = readBytes(soundFixture("sweep44_cbr.mp3"));
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// SoundSystem already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SoundSystemMissing : public SoundSystem, public testing::WithParamInterface<MissingCase> {};

TEST_P(SoundSystemMissing, PrintsTheFileWaitsReturnsNoneAndTriesAgainLater) {
  const MissingCase& c = GetParam();
  init(sound);
  const std::string file = std::string(c.name) + (c.music ? ".mp3" : ".wav");
  if (!c.content.empty()) folder.put(file, c.content);
  auto load = [&] { return c.music ? loadMusic(sound, c.name) : loadEffect(sound, c.name); };
  EXPECT_EQ(load(), -1);
  EXPECT_EQ(scriptLines(), std::vector<std::string>{c.line});
  EXPECT_EQ(scriptWaitKeyCount(), 1);
  EXPECT_EQ(sound.effectCount + sound.musicCount, 0);
  // A failed load leaves the first slot unused, with nothing half filled in.
  EXPECT_TRUE((c.music ? sound.music : sound.effects)[0].name.empty());
  // Callers may pass a failed load's -1 straight on, and it must play nothing. Four frames are
  // eight floats.
  playEffect(sound, -1);
  EXPECT_EQ(scriptAudioPull(4), std::vector<float>(8, 0.0f));

  // The failure is not remembered: once a good file lies under the same name, the load succeeds
  // and prints no further line.
  folder.put(file, c.music ? readBytes(soundFixture("sweep44_cbr.mp3")) : wavConstant(1, 1, 4));
  EXPECT_GE(load(), 0);
  EXPECT_EQ(scriptLines().size(), 1u);
}

TEST_F(SoundSystem, TheKitsReasonForAFailedLoadGoesToStandardErrorOnly) {
  init(sound);
  folder.put("noise.wav", std::vector<uint8_t>(64, 7));
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadEffect(sound, "noise"), -1);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(scriptLines(), std::vector<std::string>{"couldn't load sound file:Sound/noise.wav"});
  EXPECT_EQ(printed, std::string(kitLastError()) + "\n");
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix. The next check asks for some text after it, so an empty reason fails.
  EXPECT_EQ(printed.rfind("Sound/noise.wav: ", 0), 0u) << printed;
  EXPECT_GT(printed.size(), std::string("Sound/noise.wav: \n").size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundSystemMissing,
    testing::Values(MissingCase{"laser9", false, {}, "couldn't load sound file:Sound/laser9.wav"},
                    MissingCase{"noise", false, std::vector<uint8_t>(64, 7),
                                "couldn't load sound file:Sound/noise.wav"},
                    MissingCase{"track99", true, {}, "couldn't load music file:Sound/track99.mp3"},
                    MissingCase{"garbage", true, std::vector<uint8_t>(5000, 0x5A),
                                "couldn't load music file:Sound/garbage.mp3"},
                    MissingCase{"cut", true, halfOfTrack(),
                                "couldn't load music file:Sound/cut.mp3"}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

TEST_F(SoundSystem, EffectsPlayOnceAndOverlap) {
  startWithHums();
  playEffect(sound, both);
  EXPECT_FLOAT_EQ(levels().first, 0.25f);
  // The second voice starts 8 frames after the first and adds to it: 0.25 + 0.25 = 0.5. Pulling
  // 4000 more frames then outlasts both, as effects do not loop.
  playEffect(sound, both);
  EXPECT_FLOAT_EQ(levels().first, 0.5f);
  scriptAudioPull(4000);
  EXPECT_FLOAT_EQ(levels().first, 0.0f);
}

// The expected volumes fit 0.5 + 0.5 * (1 - t)^3 for the old track and 0.5 + 0.5 * sin(t * pi /
// 2)^5 for the new one. At t = 0.5 these give 0.5625 and about 0.5884. Both curves stay at half
// volume or above, so the old track ends by being cut and the new one jumps up from silence at the
// first update.
struct FadeCase {
  double t;
  float current;
  float next;
};

class SoundSystemFade : public SoundSystem, public testing::WithParamInterface<FadeCase> {};

TEST_P(SoundSystemFade, SetsBothVolumesByTheirCurves) {
  leftHumPlaying();
  startMusic(sound, right);
  EXPECT_EQ(levels(), std::make_pair(0.5f, 0.0f));  // the new track starts silent
  updateCrossfade(sound, GetParam().t);
  const auto [l, r] = levels();
  // Dividing by the hum's own level of 0.5 leaves the volume. The old track sounds only on the
  // left and the new one only on the right.
  EXPECT_NEAR(l / 0.5f, GetParam().current, 1e-6);
  EXPECT_NEAR(r / 0.5f, GetParam().next, 1e-6);
  // The fade is still marked as running (-1), even at t = 1.0: landing exactly on the end does not
  // finish it, only going past it does.
  EXPECT_EQ(sound.crossfading, -1);
}

INSTANTIATE_TEST_SUITE_P(Times, SoundSystemFade,
                         testing::Values(FadeCase{0.25, 0.7109375f, 0.504103631f},
                                         FadeCase{0.5, 0.5625f, 0.588388342f},
                                         FadeCase{0.75, 0.5078125f, 0.836547769f},
                                         FadeCase{1.0, 0.5f, 1.0f}));

TEST_F(SoundSystem, AFadeOfTenthsEndsOnTheEleventhCall) {
  leftHumPlaying();
  const int32_t old = sound.currentMusic;
  startMusic(sound, right);
  const int32_t fresh = sound.nextMusic;
  for (int i = 0; i < 10; ++i) updateCrossfade(sound, 0.1);
  EXPECT_EQ(sound.crossfading, -1);
  EXPECT_NEAR(levels().first, 0.25f, 1e-6);  // still there, at half volume
  // This call takes the time past 1.0: the old voice is stopped, the new one becomes current at
  // full volume, and its hum gives 0.5 on the right.
  updateCrossfade(sound, 0.1);
  EXPECT_EQ(sound.crossfading, 0);
  EXPECT_EQ(sound.currentMusic, fresh);
  EXPECT_EQ(sound.nextMusic, -1);
  EXPECT_EQ(levels(), std::make_pair(0.0f, 0.5f));
  EXPECT_FALSE(kitSetSoundVolume(old, 1.0f));  // the old voice is gone
}

TEST_F(SoundSystem, UpdateWithoutAFadeChangesNothing) {
  leftHumPlaying();
  const double time = sound.crossfadeTime;
  // Set behind the manager's back: if an idle update wrote volumes, the level would return to 0.5
  // instead of staying at 0.5 * 0.5 = 0.25.
  kitSetSoundVolume(sound.currentMusic, 0.5f);
  updateCrossfade(sound, 0.1);
  EXPECT_EQ(sound.crossfadeTime, time);
  EXPECT_FLOAT_EQ(levels().first, 0.25f);
}

TEST_F(SoundSystem, StartingAgainWithinTheFadeDropsTheOldTrackAtOnce) {
  leftHumPlaying();
  const int32_t first = sound.currentMusic;
  startMusic(sound, right);
  const int32_t second = sound.nextMusic;
  updateCrossfade(sound, 0.3);
  // Only two tracks can sound at once, so a third start stops the oldest, makes the one fading in
  // current and resets the time to 0.
  startMusic(sound, both);
  EXPECT_FALSE(kitSetSoundVolume(first, 1.0f));
  EXPECT_EQ(sound.currentMusic, second);
  EXPECT_GE(sound.nextMusic, 0);
  EXPECT_NE(sound.nextMusic, second);
  EXPECT_EQ(sound.crossfadeTime, 0.0);
  EXPECT_EQ(sound.crossfading, -1);
  EXPECT_EQ(levels().first, 0.0f);  // the first track is gone, the newest is still silent
  updateCrossfade(sound, 0.5);      // the fade starts over
  const auto [l, r] = levels();
  EXPECT_NEAR(l, 0.25f * 0.588388342f, 1e-6);
  // The second track now follows the falling curve from its start, whatever volume it had reached:
  // 0.5 * 0.5625 + 0.25 * 0.5884 is about 0.428. The left side carries only the newest hum.
  EXPECT_NEAR(r, 0.5f * 0.5625f + 0.25f * 0.588388342f, 1e-6);
}

TEST_F(SoundSystem, StartingNothingFadesToSilence) {
  leftHumPlaying();
  const int32_t track = sound.currentMusic;
  // Passing -1 still starts a fade, with no voice coming in. Half a second and six tenths then
  // take it past 1.0.
  startMusic(sound, -1);
  EXPECT_EQ(sound.nextMusic, -1);
  updateCrossfade(sound, 0.5);
  EXPECT_NEAR(levels().first, 0.5f * 0.5625f, 1e-6);
  for (int i = 0; i < 6; ++i) updateCrossfade(sound, 0.1);
  EXPECT_EQ(sound.crossfading, 0);
  EXPECT_EQ(sound.currentMusic, -1);
  EXPECT_EQ(levels(), std::make_pair(0.0f, 0.0f));
  EXPECT_FALSE(kitSetSoundVolume(track, 1.0f));
}

TEST_F(SoundSystem, StartingNothingWhileATrackFadesInFadesThatTrackOut) {
  startWithHums();
  startMusic(sound, left);
  updateCrossfade(sound, 0.5);
  // The track fading in is promoted to current and the time starts again at 0, so half a second
  // later it is at 0.5625 on the falling curve, not at full volume.
  startMusic(sound, -1);
  EXPECT_EQ(sound.nextMusic, -1);
  updateCrossfade(sound, 0.5);
  EXPECT_NEAR(levels().first, 0.5f * 0.5625f, 1e-6);  // falling, not rising
  for (int i = 0; i < 6; ++i) updateCrossfade(sound, 0.1);
  EXPECT_EQ(sound.currentMusic, -1);
  EXPECT_EQ(levels(), std::make_pair(0.0f, 0.0f));
}

TEST_F(SoundSystem, UnloadAllEmptiesTheTablesAndTheirWaves) {
  init(sound);
  folder.put("beep.wav", wavConstant(100, 100, 10));
  folder.put("song.mp3", readBytes(soundFixture("sweep44_cbr.mp3")));
  const int32_t beep = loadEffect(sound, "beep");
  const int32_t song = loadMusic(sound, "song");
  // Unloading returns the tables to their starting sizes and keeps the device open, whereas
  // shutdown() takes the capacities to 0. The old handles no longer name a wave, which
  // kitWaveFrames() reports as -1.
  unloadAll(sound);
  EXPECT_EQ(sound.effectCount + sound.musicCount, 0);
  EXPECT_EQ(sound.effectCapacity, 32);
  EXPECT_EQ(sound.musicCapacity, 4);
  EXPECT_TRUE(sound.effects[0].name.empty());
  EXPECT_EQ(sound.music[0].wave, 0);
  EXPECT_EQ(kitWaveFrames(beep), -1);
  EXPECT_EQ(kitWaveFrames(song), -1);
  folder.remove("beep.wav");
  EXPECT_EQ(loadEffect(sound, "beep"), -1);  // really read again
}

TEST_F(SoundSystem, ShutdownFreesEverythingAndAnotherGameCanStart) {
  startWithHums();
  startMusic(sound, left);
  // Called while a track is still playing, so the voice has to go along with its wave.
  shutdown(sound);
  EXPECT_FALSE(scriptAudioIsOpen());
  EXPECT_EQ(sound.effectCapacity, 0);
  EXPECT_EQ(sound.musicCapacity, 0);
  EXPECT_TRUE(sound.effects.empty());
  EXPECT_TRUE(sound.music.empty());
  EXPECT_EQ(kitWaveFrames(left), -1);

  init(sound);
  EXPECT_TRUE(scriptAudioIsOpen());
  EXPECT_GE(loadEffect(sound, "left"), 0);
  // The second init() opened the device anew instead of reusing the first opening.
  EXPECT_EQ(scriptAudioOpenCount(), 2);
}

}  // namespace
