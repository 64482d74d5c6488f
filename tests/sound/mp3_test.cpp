/*
 * Decodes MP3 fixtures in memory and checks the resulting PCM for length, alignment with the WAV
 * source, channel layout and behaviour on tags, damage and unusable input. The tests pass their
 * bytes through decodeFile and judge the outcome by the error text and samples it returns. Altered
 * inputs are built from the good fixtures by wrapping, overwriting, cutting or joining their
 * bytes, so the undamaged decode can serve as the reference.
 */
#include "sound/mp3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/sound_test_files.h"
#include "sound/wav.h"

namespace {

// A failed decode is returned like a good one; callers have to look at pcm.error to tell them
// apart.
KitPcm decodeFile(const std::vector<uint8_t>& bytes) {
  KitPcm pcm;
  decodeMp3(bytes.data(), bytes.size(), pcm);
  return pcm;
}

// Normalised correlation of the left channels with b moved lag frames later.
double correlation(const KitPcm& a, const KitPcm& b, int64_t lag) {
  // Dividing by both energies makes the result independent of loudness: 1 for the same shape at
  // any positive gain, near 0 for unrelated signals. Silence gives 0 instead of a division by
  // zero. Frames whose partner falls outside the common length are left out of all three sums.
  double ab = 0, aa = 0, bb = 0;
  const int64_t frames = std::min(pcmFrames(a), pcmFrames(b));
  for (int64_t i = 0; i < frames; ++i) {
    const int64_t j = i + lag;
    if (j < 0 || j >= frames) continue;
    const double x = a.samples[i * 2], y = b.samples[j * 2];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

struct TrackCase {
  const char* mp3;
  const char* source;
};

class Mp3Tracks : public testing::TestWithParam<TrackCase> {};

TEST_P(Mp3Tracks, DecodeToTheSourceLengthAndAlignment) {
  KitPcm source;
  const std::vector<uint8_t> wav = readBytes(soundFixture(GetParam().source));
  ASSERT_TRUE(decodeWav(wav.data(), wav.size(), source)) << source.error;
  const KitPcm pcm = decodeFile(readBytes(soundFixture(GetParam().mp3)));
  ASSERT_TRUE(pcm.error.empty()) << pcm.error;
  EXPECT_EQ(pcm.rate, source.rate);
  EXPECT_EQ(pcmFrames(pcm), pcmFrames(source));
  // The encoder's delay is gone exactly: the best match with the source is at no shift at all.
  const double atZero = correlation(source, pcm, 0);
  EXPECT_GT(atZero, 0.95);
  // A shift of one frame catches an off-by-one in the trimming. 1152 is the number of samples in
  // an MPEG-1 Layer III frame, 576 half of that, and 1105 is 576 + 529.
  for (int64_t lag : {-529, -576, -1, 1, 529, 576, 1105, 1152}) {
    EXPECT_LT(correlation(source, pcm, lag), atZero) << lag;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3Tracks,
                         testing::Values(TrackCase{"sweep44_cbr.mp3", "sweep44.wav"},
                                         TrackCase{"sweep44_vbr.mp3", "sweep44.wav"},
                                         TrackCase{"sweep44_tagged.mp3", "sweep44.wav"},
                                         TrackCase{"sweep22_mono.mp3", "sweep22_mono.wav"}));

TEST(Mp3, MonoComesOutOnBothChannels) {
  const KitPcm pcm = decodeFile(readBytes(soundFixture("sweep22_mono.mp3")));
  // Without this check an empty decode would pass, as the loop would find no differing pair.
  ASSERT_GT(pcmFrames(pcm), 0);
  int64_t differing = 0;
  for (int64_t i = 0; i < pcmFrames(pcm); ++i)
    differing += pcm.samples[i * 2] != pcm.samples[i * 2 + 1];
  EXPECT_EQ(differing, 0);
}

// The ID3 size of 5 covers the body alone, not the 10-byte header and footer around it, so 25
// bytes stand before the audio.
std::vector<uint8_t> withTags(const std::vector<uint8_t>& mp3) {
  // An ID3v2.4 tag with a footer in front, an APE tag with header and footer behind.
  std::vector<uint8_t> out = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5, 1, 2, 3, 4, 5};
  const std::vector<uint8_t> footer = {'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 5};
  out.insert(out.end(), footer.begin(), footer.end());
  out.insert(out.end(), mp3.begin(), mp3.end());
  for (uint32_t flags : {0xA0000000u, 0x80000000u}) {  // header, then footer
    putTag(out, "APET");
    putTag(out, "AGEX");
    putLe(out, 2000, 4);
    putLe(out, 32 + 16, 4);  // one item of 16 bytes and the footer
    putLe(out, 1, 4);
    putLe(out, flags, 4);
    putLe(out, 0, 8);
    if (flags & 0x20000000u) {
      putLe(out, 4, 4);
      putLe(out, 0, 4);
      // The value FF FB 90 64 has the form of a Layer III frame header, so a search for frames
      // that strays into the tag would find a false one.
      out.insert(out.end(), {'T', 'i', 't', 'l', 'e', 0, 0xFF, 0xFB, 0x90, 0x64});
      out.resize(out.size() + 2);
    }
  }
  return out;
}

TEST(Mp3, TagsInFrontAndBehindAreSkipped) {
  const std::vector<uint8_t> plain = readBytes(soundFixture("sweep44_cbr.mp3"));
  const KitPcm expected = decodeFile(plain);
  const KitPcm tagged = decodeFile(withTags(plain));
  ASSERT_TRUE(tagged.error.empty()) << tagged.error;
  EXPECT_EQ(tagged.samples, expected.samples);
}

TEST(Mp3, ADamagedFrameIsSkippedAndTheRestDecodes) {
  const std::vector<uint8_t> good = readBytes(soundFixture("sweep44_cbr.mp3"));
  const KitPcm whole = decodeFile(good);
  const std::vector<size_t> starts = frameStarts(good);
  ASSERT_GT(starts.size(), 8u);
  std::vector<uint8_t> lostSync = good;
  // Without its sync byte the frame can't be recognised, and its 1152 samples drop out of the
  // result. The other copy keeps the four header bytes and overwrites the 36 after them, so the
  // frame's length in time is still known. Frame 6 has good frames on both sides.
  lostSync[starts[6]] = 0x00;
  std::vector<uint8_t> badBody = good;
  for (size_t i = starts[6] + 4; i < starts[6] + 40; ++i) badBody[i] = 0xFF;

  const KitPcm skipped = decodeFile(lostSync);
  ASSERT_TRUE(skipped.error.empty()) << skipped.error;
  EXPECT_EQ(pcmFrames(skipped), pcmFrames(whole) - 1152);
  // A frame whose header survived keeps its time, so a looping track stays in step.
  const KitPcm concealed = decodeFile(badBody);
  ASSERT_TRUE(concealed.error.empty()) << concealed.error;
  EXPECT_EQ(pcmFrames(concealed), pcmFrames(whole));
}

struct BadCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> firstBytes(const char* fixture, size_t count) {
  std::vector<uint8_t> bytes = readBytes(soundFixture(fixture));
  // The minimum keeps resize from padding a shorter fixture with zeros.
  bytes.resize(std::min(count, bytes.size()));
  return bytes;
}

std::vector<uint8_t> noise(size_t count) {
  std::vector<uint8_t> out(count);
  uint32_t state = 12345;
  for (uint8_t& b : out) {
    // A linear congruential generator with a fixed seed, so each run sees the same bytes. The top
    // byte is used because the low bits repeat after short periods.
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return out;
}

std::vector<uint8_t> joined(const char* first, const char* second) {
  std::vector<uint8_t> out = readBytes(soundFixture(first));
  const std::vector<uint8_t> more = readBytes(soundFixture(second));
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

class Mp3Refused : public testing::TestWithParam<BadCase> {};

// A refusal must leave no samples behind, even where the input starts with good frames, as a file
// cut short or two joined files do. That differs from a damaged frame in the middle, which still
// decodes without an error.
TEST_P(Mp3Refused, WithAReason) {
  const KitPcm pcm = decodeFile(GetParam().bytes);
  EXPECT_FALSE(pcm.error.empty());
  EXPECT_TRUE(pcm.samples.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3Refused,
    testing::Values(BadCase{"empty", {}}, BadCase{"halfAFile", firstBytes("sweep44_cbr.mp3", 3000)},
                    BadCase{"cutInTheFirstFrame", firstBytes("sweep44_cbr.mp3", 200)},
                    BadCase{"onlyTheTag", firstBytes("sweep44_tagged.mp3", 100)},
                    BadCase{"noise", noise(20000)},
                    BadCase{"text", std::vector<uint8_t>(3000, 'a')},
                    BadCase{"syncBytes", std::vector<uint8_t>(3000, 0xFF)},
                    BadCase{"aWaveFile", readBytes(soundFixture("sweep44.wav"))},
                    BadCase{"rateChange", joined("sweep44_cbr.mp3", "sweep22_mono.mp3")}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
