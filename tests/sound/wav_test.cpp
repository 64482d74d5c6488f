/*
 * Feeds decodeWav() files built in memory and checks the samples, the rate or the reason for
 * refusal. Good files cover the sample formats, mixing down and odd chunk layouts, and the result
 * is 16-bit stereo. Bad files are made by patching or cutting a good one, by writing other
 * containers with libsndfile, or by wrapping MP3 data in a WAV header. Several tests compare the
 * exact error text, because it shows that the file was turned away before a decoder saw it.
 */
#include "sound/wav.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_test_files.h"

namespace {

// Copies the values in the machine's own byte order, which matches the little-endian data of a WAV
// file only on a little-endian host.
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

// Expected samples are in stereo even for mono sources, whose value appears on both sides: three
// mono samples make six expected ones.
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

// Tag 1 stands for integer PCM and tag 3 for floating point; with extensible set, wavBytes() moves
// the tag into the sub-format.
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

// Takes the file by value, so kGood stays as it is and calls can be nested. The zero rate needs
// two of them: 44100 is 0xAC44, and its upper two bytes are zero already.
std::vector<uint8_t> patched(std::vector<uint8_t> file, size_t at, uint8_t value) {
  file[at] = value;
  return file;
}

// Two stereo frames behind a 44-byte header: 12 bytes of RIFF head, 24 of fmt chunk and 8 of data
// chunk head. The offsets used in the tests below depend on this layout.
const std::vector<uint8_t> kGood = wav16({1, 2, 3, 4});

class WavRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(WavRefused, WithAReason) {
  const std::vector<uint8_t>& file = GetParam().file;
  // A refusal must give a reason and leave no samples behind. For the empty file the data pointer
  // may be null, so the size has to be checked before any byte is read.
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
  // Eight samples in four channels are two frames. The low-frequency value of 30000 is large on
  // purpose: even a small share of it would push the result out of the tolerance of 2.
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
  // Offset 36 is where the data chunk starts. The chunk states 3 bytes but takes up 4, and a
  // reader that forgot the pad byte would look for the next chunk one byte too early. The size in
  // the RIFF head is not raised, so decoding has to work with that too.
  file.insert(file.begin() + 36, list.begin(), list.end());
  KitPcm pcm;
  ASSERT_TRUE(decodeWav(file.data(), file.size(), pcm)) << pcm.error;
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(Wav, ADataSizeBeyondTheFileKeepsTheWholeFramesThatAreThere) {
  std::vector<uint8_t> file = kGood;
  for (size_t i = 40; i < 44; ++i) file[i] = 0xFF;  // as streaming writers leave it
  // Seven bytes of data remain. A stereo frame takes 4, so one whole frame is kept and the other 3
  // bytes are dropped.
  file.pop_back();                                  // half a sample cut off
  KitPcm pcm;
  ASSERT_TRUE(decodeWav(file.data(), file.size(), pcm)) << pcm.error;
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, 2}));
}

// A tenth of a second of a tone, written by libsndfile in another container than WAVE.
std::vector<uint8_t> encoded(int format) {
  // libsndfile's callbacks are plain function pointers and the lambdas cannot capture, so the
  // bytes and the position travel through the user pointer.
  struct Sink {
    std::vector<uint8_t> bytes;
    sf_count_t at = 0;
  } sink;
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) {
    return static_cast<sf_count_t>(static_cast<Sink*>(user)->bytes.size());
  };
  // Needed even for writing, as a container's header can be completed only once the length of the
  // data is known.
  io.seek = [](sf_count_t offset, int whence, void* user) {
    Sink& s = *static_cast<Sink*>(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? s.at
                                                 : static_cast<sf_count_t>(s.bytes.size());
    s.at = base + offset;
    return s.at;
  };
  io.read = [](void* to, sf_count_t count, void* user) {
    Sink& s = *static_cast<Sink*>(user);
    // The lower bound of 0 covers a position beyond the end, where the bytes left would come out
    // negative.
    const sf_count_t n =
        std::clamp<sf_count_t>(static_cast<sf_count_t>(s.bytes.size()) - s.at, 0, count);
    std::memcpy(to, s.bytes.data() + s.at, static_cast<size_t>(n));
    s.at += n;
    return n;
  };
  io.write = [](const void* from, sf_count_t count, void* user) {
    Sink& s = *static_cast<Sink*>(user);
    // Grows the buffer only when the write passes its end, so going back to rewrite a header
    // changes those bytes and keeps the rest.
    if (s.bytes.size() < static_cast<size_t>(s.at + count)) s.bytes.resize(s.at + count);
    std::memcpy(s.bytes.data() + s.at, from, static_cast<size_t>(count));
    s.at += count;
    return count;
  };
  io.tell = [](void* user) { return static_cast<Sink*>(user)->at; };
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  // An empty result is caught later by the size check in the container test.
  if (!file) return {};
  std::vector<float> tone(4410);
  // A step of 0.06 radians per sample is about 421 Hz at 44100 Hz.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.06f * i);
  sf_writef_float(file, tone.data(), static_cast<sf_count_t>(tone.size()));
  // Closing writes out what is still buffered and completes the headers, so the bytes may be taken
  // only after it.
  sf_close(file);
  return sink.bytes;
}

// Every byte after the headers turned: the decoder of the container would meet junk.
std::vector<uint8_t> damaged(std::vector<uint8_t> file) {
  // This changes every byte, whatever its value: b * 7 + 1 equals b modulo 256 only if 6 * b is
  // odd, which it never is. For example, 0x00 becomes 1 and 0xFF becomes 250.
  for (size_t i = 200; i < file.size(); ++i) file[i] = static_cast<uint8_t>(file[i] * 7 + 1);
  return file;
}

struct ContainerCase {
  const char* name;
  std::vector<uint8_t> file;
};

class WavOtherContainer : public testing::TestWithParam<ContainerCase> {};

// None of these reaches a decoder of its own: some of those leak on damaged data.
TEST_P(WavOtherContainer, IsRefusedAsNoWave) {
  const std::vector<uint8_t>& file = GetParam().file;
  // Makes sure that the encoder produced a file and that damaged() had bytes to change beyond the
  // first 200.
  ASSERT_GT(file.size(), 200u);
  KitPcm pcm;
  EXPECT_FALSE(decodeWav(file.data(), file.size(), pcm));
  EXPECT_EQ(pcm.error, "not a RIFF/WAVE file");
  EXPECT_TRUE(pcm.samples.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavOtherContainer,
    testing::Values(ContainerCase{"ogg", encoded(SF_FORMAT_OGG | SF_FORMAT_VORBIS)},
                    ContainerCase{"damagedOgg", damaged(encoded(SF_FORMAT_OGG | SF_FORMAT_VORBIS))},
                    ContainerCase{"flac", encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16)},
                    ContainerCase{"damagedFlac",
                                  damaged(encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16))},
                    ContainerCase{"aiff", encoded(SF_FORMAT_AIFF | SF_FORMAT_PCM_16)},
                    ContainerCase{"mp3", readBytes(soundFixture("sweep44_cbr.mp3"))}),
    [](const testing::TestParamInfo<ContainerCase>& info) { return std::string(info.param.name); });

// RIFF, RIFX or RF64, then WAVE: the three heads pass to libsndfile (which may refuse what
// follows for reasons of its own); fewer than twelve bytes cannot name the container.
TEST(Wav, TheContainerIsReadFromTheFirstTwelveBytes) {
  for (const char* head : {"RIFF", "RIFX", "RF64"}) {
    std::vector<uint8_t> file = kGood;
    std::memcpy(file.data(), head, 4);
    KitPcm pcm;
    // The result is left aside, because only the message matters: the RIFX copy, for one, still
    // has little-endian fields and may well be refused further on.
    decodeWav(file.data(), file.size(), pcm);
    EXPECT_NE(pcm.error, "not a RIFF/WAVE file") << head;
  }
  // Four bytes hold only the first tag, and eleven stop one short of the end of WAVE.
  for (const size_t size : {size_t{4}, size_t{11}}) {
    KitPcm pcm;
    EXPECT_FALSE(decodeWav(kGood.data(), size, pcm));
    EXPECT_EQ(pcm.error, "not a RIFF/WAVE file") << size;
  }
}

// MPEG audio in a WAV container (WAVE_FORMAT_MPEG, WAVE_FORMAT_MPEGLAYER3, also as the
// sub-format of an extensible one) never reaches libsndfile's MPEG decoder.
TEST(Wav, MpegAudioInsideIsRefused) {
  const std::vector<uint8_t> mp3 = readBytes(soundFixture("sweep44_cbr.mp3"));
  // In an extensible file the outer tag is 0xFFFE and the MPEG tag sits in the sub-format, so a
  // check of the outer tag alone would let it through.
  for (const bool extensible : {false, true}) {
    for (const uint16_t tag : {0x50, 0x55}) {
      WavFormat format;
      format.tag = tag;
      format.extensible = extensible;
      const std::vector<uint8_t> file = wavBytes(format, mp3);
      KitPcm pcm;
      EXPECT_FALSE(decodeWav(file.data(), file.size(), pcm));
      EXPECT_EQ(pcm.error, "MPEG audio in a WAV file is not read") << tag << extensible;
    }
  }
  // Behind another chunk, and in a big-endian RIFX file.
  std::vector<uint8_t> file = wavBytes(fmt(0x55, 2, 16), mp3);
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 12 is just before the fmt chunk, so the tag is no longer at offset 20 and has to be
  // found by walking the chunks.
  file.insert(file.begin() + 12, list.begin(), list.end());
  KitPcm pcm;
  EXPECT_FALSE(decodeWav(file.data(), file.size(), pcm));
  EXPECT_EQ(pcm.error, "MPEG audio in a WAV file is not read");
  std::vector<uint8_t> rifx = wavBytes(fmt(0x55, 2, 16), mp3);
  std::memcpy(rifx.data(), "RIFX", 4);
  // RIFX numbers are big-endian. The length bytes 16, 0, 0, 0 become 0, 0, 0, 16 and the tag 0x55,
  // 0x00 becomes 0x00, 0x55. The other fields can stay as they are, since the tag alone decides
  // the refusal.
  std::swap(rifx[16], rifx[19]);  // the fmt chunk's length
  std::swap(rifx[17], rifx[18]);
  std::swap(rifx[20], rifx[21]);  // its tag
  EXPECT_FALSE(decodeWav(rifx.data(), rifx.size(), pcm));
  EXPECT_EQ(pcm.error, "MPEG audio in a WAV file is not read");
}

}  // namespace
