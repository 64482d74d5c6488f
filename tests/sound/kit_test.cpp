#include "sound/kit.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "base/content_budget.h"
#include "platform/script/script_audio.h"
#include "sound/mp3.h"
#include "sound/resample.h"
#include "sound/sound_test_files.h"
#include "sound/wave_decoder.h"
#include "support/address_space.h"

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
  EXPECT_EQ(kitFramesPerBuffer(), 2048) << "what the device took";
  EXPECT_EQ(scriptAudioPull(16), std::vector<float>(32, 0.0f));
  kitStop();
  EXPECT_FALSE(scriptAudioIsOpen());
  EXPECT_EQ(kitFramesPerBuffer(), 0);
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
  EXPECT_TRUE(kitFinishWave(wave));
  EXPECT_EQ(kitWaveFrames(wave), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KitLoad,
                         testing::Values(LoadCase{"sweep44.wav", false, 13230},
                                         LoadCase{"sweep22_mono.wav", false, 13230},
                                         LoadCase{"sweep44_cbr.mp3", true, 13230},
                                         LoadCase{"sweep22_mono.mp3", true, 13230},
                                         // 3307 frames at 11025 Hz, MPEG-2.5
                                         LoadCase{"sweep11_mpeg25.mp3", true, 13228},
                                         LoadCase{"sweep44_free.mp3", true, 13230}));

// The CBR sweep up to its frame `frame`, then the mono sweep at 22050 Hz in the bytes left: a
// stream whose rate changes there, in a file as long as its tag says.
std::vector<uint8_t> rateChangeAt(size_t frame) {
  const std::vector<uint8_t> good = readBytes(soundFixture("sweep44_cbr.mp3"));
  std::vector<uint8_t> out(good.begin(), good.begin() + frameStarts(good).at(frame));
  const std::vector<uint8_t> other = readBytes(soundFixture("sweep22_mono.mp3"));
  out.insert(out.end(), other.begin(), other.end());
  out.resize(good.size());
  return out;
}

// The CBR sweep with its encoder's tag claiming frames frames, in big-endian after "Info" and
// its flags.
std::vector<uint8_t> claimingFrames(uint32_t frames) {
  std::vector<uint8_t> bytes = readBytes(soundFixture("sweep44_cbr.mp3"));
  const std::string info = "Info";
  const auto at = std::search(bytes.begin(), bytes.begin() + 200, info.begin(), info.end());
  EXPECT_NE(at, bytes.begin() + 200);
  EXPECT_TRUE(at[7] & 1) << "the tag counts frames";
  for (int i = 0; i < 4; ++i) at[8 + i] = static_cast<uint8_t>(frames >> (24 - 8 * i));
  return bytes;
}

// 45,938 claimed frames would be 211 MB of samples: the 5 KB file cannot hold them, so the load
// fails before room is reserved from the claim.
TEST_F(Kit, ATrackWhoseTagClaimsMoreThanTheFileHoldsIsRefused) {
  folder.put("liar.mp3", claimingFrames(45938));
  int32_t wave = 77;
  EXPECT_FALSE(kitLoadMp3("Sound/liar.mp3", &wave, ""));
  EXPECT_NE(std::string(kitLastError()).find("tag counts more frames than the file holds"),
            std::string::npos)
      << kitLastError();
  // A claim the file can hold stands.
  folder.put("honest.mp3", claimingFrames(14));
  ASSERT_TRUE(kitLoadMp3("Sound/honest.mp3", &wave, "")) << kitLastError();
  EXPECT_TRUE(kitFinishWave(wave));
}

// 21 minutes of one of the CBR sweep's audio frames (20 MB), with no tag to tell their count.
TEST_F(Kit, ATrackLongerThanTheKitTakesIsRefusedByItsFrameHeaders) {
  const std::vector<uint8_t> sweep = readBytes(soundFixture("sweep44_cbr.mp3"));
  const std::vector<size_t> starts = frameStarts(sweep);
  ASSERT_GT(starts.size(), 4u);
  const std::vector<uint8_t> frame(sweep.begin() + starts[2], sweep.begin() + starts[3]);
  std::vector<uint8_t> track;
  for (int64_t i = 0; i * 1152 <= kKitMaxFrames + 60 * 44100; ++i)
    track.insert(track.end(), frame.begin(), frame.end());
  folder.put("long.mp3", track);
  int32_t wave = 77;
  EXPECT_FALSE(kitLoadMp3("Sound/long.mp3", &wave, ""));
  EXPECT_NE(std::string(kitLastError()).find("too long"), std::string::npos) << kitLastError();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

// Bytes of address space the process holds now.
uint64_t addressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// Ten minutes at 8000 Hz, 8-bit mono: 4.8 MB of file, 106 MB once it is stereo at 44100 Hz. In
// a child whose address space leaves 64 MB, that allocation fails: the load must fail with it.
TEST_F(Kit, AFailedAllocationWhileLoadingIsAFailedLoad) {
  if (kUnderSanitizer) GTEST_SKIP() << "the sanitizers' shadow memory needs more than the limit";
  WavFormat format;
  format.channels = 1;
  format.rate = 8000;
  format.bits = 8;
  std::vector<uint8_t> data(8000 * 600);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(128 + (i % 16) * 4);
  folder.put("long.wav", wavBytes(format, data));
  data = {};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{addressSpace() + (64u << 20), addressSpace() + (64u << 20)};
    setrlimit(RLIMIT_AS, &limit);
    // An exception that left the loader must not run the rest of the suite in the child.
    try {
      int32_t wave = -1;
      const bool failed = !kitLoadWav("Sound/long.wav", &wave);
      const bool said = std::string(kitLastError()).find("Sound/long.wav: ") == 0;
      _exit(failed && said ? 0 : 1);
    } catch (...) {
      _exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: loaded or said nothing, 2: an exception left it";
  // Without the limit the same file loads.
  int32_t wave = -1;
  ASSERT_TRUE(kitLoadWav("Sound/long.wav", &wave)) << kitLastError();
  EXPECT_EQ(kitWaveFrames(wave), 44100 * 600);
}

// Where each frame of the MPEG-2.5 Layer III fixture starts (11025 Hz, 576 frames each).
std::vector<size_t> mpeg25FrameStarts(const std::vector<uint8_t>& bytes) {
  static const int kKbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  std::vector<size_t> starts;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    const int kbps = kKbps[bytes[at + 2] >> 4];
    if (bytes[at] != 0xFF || (bytes[at + 1] & 0xFE) != 0xE2 || (bytes[at + 2] & 0x0C) != 0 ||
        kbps == 0) {
      break;
    }
    starts.push_back(at);
    at += 72000 * kbps / 11025 + ((bytes[at + 2] >> 1) & 1);
  }
  return starts;
}

// Five minutes at a low rate, 52.9 MB at the kit's: the WAV at 1000 Hz in 8-bit mono (300 KB),
// the MP3 at 11025 Hz, the MPEG-2.5 fixture's audio frames over and over without its tag.
constexpr int64_t kLowRateSeconds = 300;

std::vector<uint8_t> lowRateWav() {
  WavFormat format;
  format.channels = 1;
  format.rate = 1000;
  format.bits = 8;
  std::vector<uint8_t> data(static_cast<size_t>(1000 * kLowRateSeconds));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(128 + (i % 10) * 6);
  return wavBytes(format, data);
}

std::vector<uint8_t> lowRateMp3() {
  const std::vector<uint8_t> fixture = readBytes(soundFixture("sweep11_mpeg25.mp3"));
  const std::vector<size_t> starts = mpeg25FrameStarts(fixture);
  EXPECT_GT(starts.size(), 3u);
  if (starts.size() < 3) return {};
  const std::vector<uint8_t> audio(fixture.begin() + starts[1], fixture.begin() + starts.back());
  const int64_t perPass = static_cast<int64_t>(starts.size() - 2) * 576;
  std::vector<uint8_t> track;
  for (int64_t made = 0; made < 11025 * kLowRateSeconds; made += perPass) {
    track.insert(track.end(), audio.begin(), audio.end());
  }
  return track;
}

struct LowRateCase {
  const char* name;
  bool mp3;
};

void PrintTo(const LowRateCase& c, std::ostream* out) {
  *out << c.name;
}

class KitLowRate : public Kit, public testing::WithParamInterface<LowRateCase> {
 public:
  void SetUp() override {
    const LowRateCase& c = GetParam();
    folder.put(c.name, c.mp3 ? lowRateMp3() : lowRateWav());
    file = std::string("Sound/") + c.name;
  }
  int32_t load(int32_t* wave) const {
    return GetParam().mp3 ? kitLoadMp3(file.c_str(), wave, "") : kitLoadWav(file.c_str(), wave);
  }
  // Takes all but room bytes of the budget; gives them back at the end.
  void leaveInBudget(int64_t room) {
    taken = kContentBudgetBytes - contentInUse() - room;
    ASSERT_TRUE(contentReserve(taken));
  }
  void TearDown() override {
    contentRelease(taken);
    Kit::TearDown();
  }
  // The exit status of body, run in a child with room for `more` bytes of address space; -1
  // when the child did not exit.
  int32_t inChild(int64_t more, int32_t (*body)(const KitLowRate&)) const {
    const pid_t child = fork();
    if (child == 0) {
      limitAddressSpace(more);
      try {
        _exit(body(*this));
      } catch (...) {
        _exit(9);  // an exception left the loader
      }
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  std::string file;
  int64_t taken = 0;
};

TEST_P(KitLowRate, IsChargedAtTheKitsRate) {
  const int64_t before = contentInUse();
  int32_t wave = -1;
  ASSERT_TRUE(load(&wave)) << kitLastError();
  const int64_t frames = kitWaveFrames(wave);
  EXPECT_NEAR(static_cast<double>(frames), 44100.0 * kLowRateSeconds, 44100.0);
  EXPECT_EQ(contentInUse() - before, frames * 4);
  ASSERT_TRUE(kitDestroyWave(wave));
  EXPECT_EQ(contentInUse(), before);
}

// 40 MB of the budget left: the 52.9 MB the file becomes do not fit, and nothing is taken.
TEST_P(KitLowRate, ThatDoesNotFitTheBudgetIsRefusedForIt) {
  leaveInBudget(40 << 20);
  const int64_t before = contentInUse();
  int32_t wave = 77;
  EXPECT_FALSE(load(&wave));
  EXPECT_EQ(std::string(kitLastError()), file + ": " + contentBudgetReason());
  EXPECT_EQ(contentInUse(), before);
}

// The same with only 48 MB of memory to be had: refused before the conversion asks for its
// 52.9 MB (else the load fails for the memory, not the budget).
TEST_P(KitLowRate, IsRefusedByTheBudgetBeforeItIsConverted) {
  if (kUnderSanitizer) GTEST_SKIP() << "the sanitizers' shadow memory needs more than the limit";
  leaveInBudget(40 << 20);
  const int32_t status = inChild(48 << 20, [](const KitLowRate& test) {
    int32_t wave = -1;
    if (test.load(&wave)) return 1;
    return std::string(kitLastError()) == test.file + ": " + contentBudgetReason() ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << "1: loaded, 2: failed for another reason, 9: an exception left it";
}

// Room for the wave at the kit's rate and 40 MB more (the source, the converter's buffers):
// converted block by block, the file loads (a conversion in one piece holds the whole wave once
// more, in float).
TEST_P(KitLowRate, IsConvertedWithoutASecondWholeCopy) {
  if (kUnderSanitizer) GTEST_SKIP() << "the sanitizers' shadow memory needs more than the limit";
  const int32_t status = inChild(int64_t{93} << 20, [](const KitLowRate& test) {
    int32_t wave = -1;
    if (!test.load(&wave)) return 1;
    return kitWaveFrames(wave) > 44100 * (kLowRateSeconds - 1) ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << "1: refused, 2: too short, 9: an exception left it";
}

INSTANTIATE_TEST_SUITE_P(Decoders, KitLowRate,
                         testing::Values(LowRateCase{"low.wav", false},
                                         LowRateCase{"low.mp3", true}),
                         [](const testing::TestParamInfo<LowRateCase>& info) {
                           return std::string(info.param.mp3 ? "mp3" : "wav");
                         });

TEST_F(Kit, BadFilesFailCleanlyNamingTheFile) {
  std::vector<uint8_t> cut = readBytes(soundFixture("sweep44_cbr.mp3"));
  cut.resize(cut.size() / 2);
  folder.put("cut.mp3", cut);
  folder.put("junk.mp3", std::vector<uint8_t>(5000, 0x5A));
  folder.put("junk.wav", std::vector<uint8_t>(5000, 0x5A));
  std::vector<uint8_t> tagOnly = readBytes(soundFixture("sweep44_cbr.mp3"));
  tagOnly.resize(frameStarts(tagOnly).at(1));
  folder.put("tagOnly.mp3", tagOnly);
  folder.put("badEarly.mp3", rateChangeAt(3));
  for (const char* name : {"Sound/cut.mp3", "Sound/junk.mp3", "Sound/missing.mp3",
                           "Sound/tagOnly.mp3", "Sound/badEarly.mp3"}) {
    int32_t wave = 77;
    EXPECT_FALSE(kitLoadMp3(name, &wave, "")) << name;
    EXPECT_NE(std::string(kitLastError()).find(name), std::string::npos) << kitLastError();
  }
  int32_t wave = 77;
  EXPECT_FALSE(kitLoadWav("Sound/junk.wav", &wave));
  EXPECT_FALSE(kitLoadWav("Sound/missing.wav", &wave));
  EXPECT_FALSE(kitLoadWav("Sound/cut.mp3", &wave));
}

// Holds background decoding once `limit` frames may be played, until the limit rises or the
// wave is torn down; notes what the decoders report.
struct DecodeGate {
  static inline std::atomic<int64_t> limit = std::numeric_limits<int64_t>::max();
  static inline std::atomic<int32_t> waiting = 0;
  static inline std::atomic<int32_t> reports = 0;
  static inline std::atomic<int64_t> most = 0;

  static void hook(int64_t frames, const std::atomic<bool>& stop) {
    ++reports;
    for (int64_t seen = most; frames > seen && !most.compare_exchange_weak(seen, frames);) {
    }
    if (frames < limit) return;
    ++waiting;
    while (frames >= limit && !stop) std::this_thread::yield();
    --waiting;
  }
  static void reset() {
    limit = std::numeric_limits<int64_t>::max();
    waiting = 0;
    reports = 0;
    most = 0;
  }
};

class KitBehind : public Kit {
 protected:
  void SetUp() override {
    DecodeGate::reset();
    setKitDecodeHook(DecodeGate::hook);
    ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  }
  void TearDown() override {
    DecodeGate::limit = std::numeric_limits<int64_t>::max();
    Kit::TearDown();
    setKitDecodeHook(nullptr);
  }

  int32_t load(const std::string& name, const std::vector<uint8_t>& bytes) {
    folder.put(name, bytes);
    int32_t wave = -1;
    EXPECT_TRUE(kitLoadMp3(("Sound/" + name).c_str(), &wave, "")) << kitLastError();
    return wave;
  }

  // Until count decoders wait at the gate; false if they never get there.
  static bool held(int32_t count) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (DecodeGate::waiting < count) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::yield();
    }
    return true;
  }
};

// What the kit should hold for a track: its whole decode at 44100 Hz.
KitPcm decodedAt44100(const std::vector<uint8_t>& mp3) {
  KitPcm pcm;
  EXPECT_TRUE(decodeMp3(mp3.data(), mp3.size(), pcm)) << pcm.error;
  if (pcm.rate == 44100) return pcm;
  KitPcm converted;
  EXPECT_TRUE(resample(pcm, 44100, converted)) << converted.error;
  return converted;
}

// Frames of the output in wave units: exact while one voice plays at full volume.
std::vector<int16_t> pullSamples(int64_t frames) {
  std::vector<int16_t> out;
  for (int64_t left = frames; left > 0; left -= 1000) {
    for (float x : scriptAudioPull(static_cast<int32_t>(std::min<int64_t>(left, 1000)))) {
      out.push_back(static_cast<int16_t>(std::lround(x * 32768.0f)));
    }
  }
  return out;
}

// Frames first to first + count of a wave, as samples.
std::vector<int16_t> framesOf(const KitPcm& pcm, int64_t first, int64_t count) {
  return {pcm.samples.begin() + first * 2, pcm.samples.begin() + (first + count) * 2};
}

std::vector<int16_t> joined(std::vector<int16_t> a, const std::vector<int16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Where two runs of samples first differ; -1 when they are the same.
int64_t firstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) return static_cast<int64_t>(i);
  }
  return -1;
}

struct EncodingCase {
  const char* name;
  int format;  // libsndfile's container and encoding
  int32_t rate;
  int32_t channels;
  // Source frames a block encoding may add at the end: none where the writer's 'fact' chunk
  // counts the frames exactly; libsndfile's IMA ADPCM writer counts its last block whole.
  int64_t padding;
};

class KitWavEncodings : public Kit, public testing::WithParamInterface<EncodingCase> {};

// Upward zero crossings of one channel of the played samples, per second.
double pitchOf(const std::vector<int16_t>& played, int channel, int64_t frames) {
  int64_t crossings = 0;
  for (int64_t i = 1; i < frames; ++i) {
    crossings += played[(i - 1) * 2 + channel] < 0 && played[i * 2 + channel] >= 0;
  }
  return crossings * 44100.0 / frames;
}

// Half a second of a 440 Hz tone at half scale on every channel, written by libsndfile, loads
// and plays for half a second at 440 Hz on both sides at about that level.
TEST_P(KitWavEncodings, LoadAndPlayAtTheirPitchAndLength) {
  const EncodingCase& c = GetParam();
  const std::string path = "Sound/tone.wav";
  SF_INFO info{};
  info.samplerate = c.rate;
  info.channels = c.channels;
  info.format = c.format;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  const int64_t sourceFrames = c.rate / 2;
  std::vector<float> samples;
  for (int64_t i = 0; i < sourceFrames; ++i) {
    const float v =
        0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / c.rate));
    for (int32_t ch = 0; ch < c.channels; ++ch) samples.push_back(v);
  }
  ASSERT_EQ(sf_writef_float(out, samples.data(), sourceFrames), sourceFrames);
  sf_close(out);

  ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  int32_t wave = -1;
  ASSERT_TRUE(kitLoadWav(path.c_str(), &wave)) << kitLastError();
  const int64_t frames = kitWaveFrames(wave);
  const int64_t expected = resampledFrames(sourceFrames, c.rate, 44100);
  EXPECT_GE(frames, expected);
  EXPECT_LE(frames, expected + c.padding * 44100 / c.rate + 1);
  ASSERT_TRUE(kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr));
  const std::vector<int16_t> played = pullSamples(frames + 1000);
  int64_t last = -1;
  int32_t peak = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(played.size()) / 2; ++i) {
    if (played[i * 2] != 0 || played[i * 2 + 1] != 0) last = i;
    peak = std::max(peak, std::abs(static_cast<int32_t>(played[i * 2])));
  }
  // The wave, then silence.
  EXPECT_LE(last + 1, frames);
  EXPECT_GE(last + 1, expected - 40);
  for (int channel : {0, 1}) {
    EXPECT_NEAR(pitchOf(played, channel, 22050), 440.0, 4.0) << channel;
  }
  EXPECT_NEAR(peak, 16384, 16384 * 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, KitWavEncodings,
    testing::Values(
        EncodingCase{"u8Mono22050", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 0},
        EncodingCase{"s16Stereo44100", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0},
        EncodingCase{"s24Stereo48000", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 0},
        EncodingCase{"s32Mono96000", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 1, 0},
        EncodingCase{"floatStereo32000", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 2, 0},
        EncodingCase{"doubleMono44100", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100, 1, 0},
        EncodingCase{"muLawMono8000", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 0},
        EncodingCase{"aLawStereo11025", SF_FORMAT_WAV | SF_FORMAT_ALAW, 11025, 2, 0},
        EncodingCase{"imaAdpcmMono22050", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1, 512},
        EncodingCase{"msAdpcmStereo22050", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 2, 0},
        EncodingCase{"gsm610Mono8000", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, 0},
        EncodingCase{"s16FourChannels44100", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 4, 0},
        EncodingCase{"s16SixChannelsExtensible48000", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 6,
                     0}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

struct TrackCase {
  const char* fixture;
  bool behind;  // decoded in the background
};

class KitTracks : public KitBehind, public testing::WithParamInterface<TrackCase> {};

TEST_P(KitTracks, AreTheWholeDecodeAndLoopSeamlessly) {
  const std::vector<uint8_t> bytes = readBytes(soundFixture(GetParam().fixture));
  const KitPcm expected = decodedAt44100(bytes);
  const int64_t total = pcmFrames(expected);
  const int32_t wave = load("track.mp3", bytes);
  ASSERT_TRUE(kitFinishWave(wave));
  EXPECT_EQ(DecodeGate::reports > 0, GetParam().behind);
  // Never more promised than the end of the stream left.
  EXPECT_LE(DecodeGate::most, total);
  ASSERT_EQ(kitWaveFrames(wave), total);
  int32_t sound = -1;
  ASSERT_TRUE(kitCreateSound(wave, &sound));
  ASSERT_TRUE(kitPlaySound(sound, -1));
  EXPECT_EQ(firstDifference(pullSamples(total + 1000),
                            joined(expected.samples, framesOf(expected, 0, 1000))),
            -1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KitTracks,
                         testing::Values(TrackCase{"sweep44_cbr.mp3", true},
                                         TrackCase{"sweep44_vbr.mp3", true},
                                         TrackCase{"sweep44_tagged.mp3", true},
                                         TrackCase{"sweep22_mono.mp3", false}));

class KitHeldTrack : public KitBehind, public testing::WithParamInterface<int32_t> {};

TEST_P(KitHeldTrack, PlaysWhatIsDecodedThenWaitsAndGoesOnWithoutASeam) {
  const int32_t loops = GetParam();
  const std::vector<uint8_t> bytes = readBytes(soundFixture("sweep44_cbr.mp3"));
  const KitPcm expected = decodedAt44100(bytes);
  const int64_t total = pcmFrames(expected);
  DecodeGate::limit = 0;
  const int32_t wave = load("track.mp3", bytes);
  ASSERT_TRUE(held(1));
  const int64_t ready = kitWaveFrames(wave);
  ASSERT_GT(ready, 0);
  ASSERT_LT(ready, total);
  int32_t sound = -1;
  ASSERT_TRUE(kitCreateSound(wave, &sound));
  ASSERT_TRUE(kitPlaySound(sound, loops));
  // Past what is decoded: silence, neither the start again nor samples not yet made.
  EXPECT_EQ(firstDifference(pullSamples(ready + 3000),
                            joined(framesOf(expected, 0, ready), std::vector<int16_t>(6000, 0))),
            -1);
  EXPECT_EQ(kitWaveFrames(wave), ready);
  DecodeGate::limit = std::numeric_limits<int64_t>::max();
  ASSERT_TRUE(kitFinishWave(wave));
  const std::vector<int16_t> after =
      loops == 1 ? std::vector<int16_t>(2000, 0) : framesOf(expected, 0, 1000);
  EXPECT_EQ(firstDifference(pullSamples(total - ready + 1000),
                            joined(framesOf(expected, ready, total - ready), after)),
            -1);
}

INSTANTIATE_TEST_SUITE_P(Loops, KitHeldTrack, testing::Values(-1, 1));

// Whether out is want with stretches of silence let in: what a voice plays that waits for its
// wave now and then.
bool isWithPauses(const std::vector<int16_t>& out, const std::vector<int16_t>& want) {
  size_t j = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    if (j + 1 < want.size() && out[i] == want[j] && out[i + 1] == want[j + 1]) {
      j += 2;
    } else if (out[i] != 0 || out[i + 1] != 0) {
      return false;
    }
  }
  return true;
}

// The mix reads while the decoder writes, with nothing but the wave between them: the decoder
// stops at a point the mix soon gets to, and goes on while it waits there.
TEST_F(KitBehind, PlaysWhileItDecodes) {
  const std::vector<uint8_t> bytes = readBytes(soundFixture("sweep44_vbr.mp3"));
  const KitPcm expected = decodedAt44100(bytes);
  const int64_t total = pcmFrames(expected);
  DecodeGate::limit = 8000;
  const int32_t wave = load("track.mp3", bytes);
  int32_t sound = -1;
  ASSERT_TRUE(kitCreateSound(wave, &sound));
  ASSERT_TRUE(kitPlaySound(sound, -1));
  std::vector<int16_t> out;
  for (int64_t frames = 0; frames < total + 12000; frames += 250) {
    if (frames == 10000) DecodeGate::limit = std::numeric_limits<int64_t>::max();
    out = joined(out, pullSamples(250));
  }
  EXPECT_TRUE(isWithPauses(out, joined(expected.samples, expected.samples)));
}

TEST_F(KitBehind, WavesDestroyedOrLeftAtExitWhileDecodingStopTheirDecoders) {
  const std::vector<uint8_t> bytes = readBytes(soundFixture("sweep44_vbr.mp3"));
  DecodeGate::limit = 0;
  const int32_t first = load("first.mp3", bytes);
  const int32_t second = load("second.mp3", bytes);
  ASSERT_TRUE(held(2));
  ASSERT_TRUE(kitPlayWave(first, 0, 1.0f, 0.5f, 0.0f, nullptr));
  ASSERT_TRUE(kitPlayWave(second, 0, 1.0f, 0.5f, 0.0f, nullptr));
  EXPECT_NE(pullSamples(100), std::vector<int16_t>(200, 0));
  ASSERT_TRUE(kitDestroyWave(first));
  EXPECT_EQ(DecodeGate::waiting, 1);
  EXPECT_EQ(kitWaveFrames(first), -1);
  kitExit();
  EXPECT_EQ(DecodeGate::waiting, 0);
  EXPECT_EQ(kitWaveFrames(second), -1);
}

TEST_F(KitBehind, AStreamThatGoesBadAfterLoadingEndsThere) {
  const std::vector<uint8_t> bytes = rateChangeAt(9);
  KitPcm whole;
  ASSERT_FALSE(decodeMp3(bytes.data(), bytes.size(), whole));
  const KitPcm intact = decodedAt44100(readBytes(soundFixture("sweep44_cbr.mp3")));
  const int32_t wave = load("track.mp3", bytes);
  ASSERT_TRUE(kitFinishWave(wave));
  const int64_t frames = kitWaveFrames(wave);
  EXPECT_GT(frames, 4096);
  EXPECT_LT(frames, pcmFrames(intact));
  ASSERT_TRUE(kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr));
  EXPECT_EQ(firstDifference(pullSamples(frames + 100),
                            joined(framesOf(intact, 0, frames), std::vector<int16_t>(200, 0))),
            -1);
}

TEST_F(Kit, AStackOfLoudVoicesComesOutUnderFullScaleAndIsCounted) {
  ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  const int32_t wave = loadConstant("loud.wav", 30000, 4000);
  for (int32_t i = 0; i < 8; ++i) ASSERT_TRUE(kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr));
  const std::vector<float> out = scriptAudioPull(2000);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_LT(std::fabs(out[i]), kLimiterCeiling) << i;
  EXPECT_NEAR(out.back(), kLimiterThreshold, 1e-4);
  const KitLimiterStats stats = kitLimiterStats();
  EXPECT_EQ(stats.frames, 2000);
  EXPECT_EQ(stats.reduced, 2000);
  EXPECT_GT(stats.down3dB, 1950);  // all but the first few frames of the attack
  EXPECT_GE(stats.down1dB, stats.down3dB);
  EXPECT_LT(stats.leastGain, kLimiterThreshold * 32768 / (8 * 30000.0f) + 1e-4f);
  // A new start counts afresh.
  ASSERT_TRUE(kitStart(44100, 2, 3, 2048, -1));
  EXPECT_EQ(kitLimiterStats().frames, 0);
}

}  // namespace
