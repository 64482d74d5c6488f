#include "sound/wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/sound_test_files.h"

namespace {

std::vector<uint8_t> floatBytes(std::initializer_list<float> values) {
  std::vector<uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}

std::vector<uint8_t> doubleBytes(std::initializer_list<double> values) {
  std::vector<uint8_t> out(values.size() * 8);
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}

struct FormatCase {
  const char* name;
  WavFormat format;
  std::vector<uint8_t> data;
  std::vector<int16_t> expected;  // stereo frames
};

class WavFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, DecodeToTheRightValues) {
  const FormatCase& c = GetParam();
  const std::vector<uint8_t> file = wavBytes(c.format, c.data);
  KitPcm pcm;
  ASSERT_TRUE(decodeWav(file.data(), file.size(), pcm)) << pcm.error;
  EXPECT_EQ(pcm.rate, static_cast<int32_t>(c.format.rate));
  EXPECT_EQ(pcm.samples, c.expected);
}

WavFormat fmt(uint16_t tag, uint16_t channels, uint16_t bits, bool extensible = false,
              uint32_t rate = 44100) {
  WavFormat f;
  f.tag = tag;
  f.channels = channels;
  f.bits = bits;
  f.extensible = extensible;
  f.rate = rate;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, WavFormats,
    testing::Values(
        FormatCase{"u8Mono",
                   fmt(1, 1, 8, false, 22050),
                   {0x00, 0x80, 0xFF},
                   {-32768, -32768, 0, 0, 32512, 32512}},
        FormatCase{"s16Stereo",
                   fmt(1, 2, 16),
                   {0x00, 0x80, 0xFF, 0x7F, 0x34, 0x12, 0xFF, 0xFF},
                   {-32768, 32767, 0x1234, -1}},
        FormatCase{"s24Stereo",
                   fmt(1, 2, 24),
                   {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x56, 0x34, 0x12, 0x80, 0xFF, 0xFF},
                   {-32768, 32767, 4660, -1}},
        FormatCase{"s32Mono",
                   fmt(1, 1, 32),
                   {0x00, 0x00, 0x00, 0x80, 0x78, 0x56, 0x34, 0x12},
                   {-32768, -32768, 4660, 4660}},
        FormatCase{"f32Stereo",
                   fmt(3, 2, 32),
                   floatBytes({0.5f, -0.25f, 1.0f, -2.0f}),
                   {16384, -8192, 32767, -32768}},
        FormatCase{
            "f64Mono", fmt(3, 1, 64), doubleBytes({-0.5, 3.0}), {-16384, -16384, 32767, 32767}},
        FormatCase{"extensibleS16", fmt(1, 2, 16, true), {0x00, 0x40, 0x00, 0xC0}, {16384, -16384}},
        FormatCase{"extensibleF32", fmt(3, 1, 32, true), floatBytes({0.75f}), {24576, 24576}}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::vector<uint8_t> file;
};

std::vector<uint8_t> patched(std::vector<uint8_t> file, size_t at, uint8_t value) {
  file[at] = value;
  return file;
}

const std::vector<uint8_t> kGood = wav16({1, 2, 3, 4});

class WavRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(WavRefused, WithAReason) {
  const std::vector<uint8_t>& file = GetParam().file;
  KitPcm pcm;
  EXPECT_FALSE(decodeWav(file.data(), file.size(), pcm));
  EXPECT_FALSE(pcm.error.empty());
  EXPECT_TRUE(pcm.samples.empty());
}

// Offsets into the fmt chunk of kGood: tag 20, channels 22, rate 24, block 32, bits 34.
INSTANTIATE_TEST_SUITE_P(
    Files, WavRefused,
    testing::Values(
        RefusedCase{"empty", {}}, RefusedCase{"notRiff", patched(kGood, 0, 'X')},
        RefusedCase{"notWave", patched(kGood, 8, 'X')},
        // MS ADPCM named, but without the coefficients its format chunk must carry.
        RefusedCase{"adpcmWithoutItsCoefficients", patched(kGood, 20, 2)},
        RefusedCase{"float16", wavBytes(fmt(3, 1, 16), {0, 0})},
        RefusedCase{"rateZero", patched(patched(kGood, 24, 0), 25, 0)},
        // 20 minutes and one frame, at the lowest rate a source may have.
        RefusedCase{"tooLong", wav16(std::vector<int16_t>(1000 * 60 * 20 + 1), 1, 1000)},
        RefusedCase{"unknownSubFormat", patched(wavBytes(fmt(1, 1, 16, true), {0, 0}), 50, 0x11)},
        RefusedCase{"noDataChunk", std::vector<uint8_t>(kGood.begin(), kGood.begin() + 36)},
        RefusedCase{"cutInFormat", std::vector<uint8_t>(kGood.begin(), kGood.begin() + 30)}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(Wav, MoreThanTwoChannelsAreMixedDownKeepingTheirLevel) {
  // Front left, front right, centre, low frequencies: the usual order of a file that names none.
  const std::vector<int16_t> quad = {8000, -8000, 4000, 30000, 8000, -8000, 4000, 30000};
  const std::vector<uint8_t> file = wav16(quad, 4);
  KitPcm pcm;
  ASSERT_TRUE(decodeWav(file.data(), file.size(), pcm)) << pcm.error;
  ASSERT_EQ(pcmFrames(pcm), 2);
  // Left: (8000 + 0.707 * 4000) / 1.707; right likewise with -8000; no low frequencies.
  EXPECT_NEAR(pcm.samples[0], 6343, 2);
  EXPECT_NEAR(pcm.samples[1], -3029, 2);
}

TEST(Wav, OtherChunksAreSkippedWithTheirPadByte) {
  std::vector<uint8_t> file = kGood;
  // An odd-sized LIST chunk between fmt and data.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  file.insert(file.begin() + 36, list.begin(), list.end());
  KitPcm pcm;
  ASSERT_TRUE(decodeWav(file.data(), file.size(), pcm)) << pcm.error;
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(Wav, ADataSizeBeyondTheFileKeepsTheWholeFramesThatAreThere) {
  std::vector<uint8_t> file = kGood;
  for (size_t i = 40; i < 44; ++i) file[i] = 0xFF;  // as streaming writers leave it
  file.pop_back();                                  // half a sample cut off
  KitPcm pcm;
  ASSERT_TRUE(decodeWav(file.data(), file.size(), pcm)) << pcm.error;
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, 2}));
}

}  // namespace
