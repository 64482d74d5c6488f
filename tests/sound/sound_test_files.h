#pragma once
// Files for the sound tests: the committed fixtures, WAV images built in memory and a scratch
// working folder with its own Sound/ folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string soundFixture(const std::string& name) {
  return std::string(MARUK_SOURCE_DIR) + "/tests/fixtures/sound/" + name;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void putLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void putTag(std::vector<uint8_t>& out, const char* tag) {
  // Byte by byte: a range insert into an empty vector trips a false overflow warning at -O2.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Where each frame of an MPEG-1 Layer III stream without tags starts.
inline std::vector<size_t> frameStarts(const std::vector<uint8_t>& bytes) {
  static const int kKbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRates[4] = {44100, 48000, 32000, 0};
  std::vector<size_t> starts;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    const int kbps = kKbps[bytes[at + 2] >> 4], rate = kRates[(bytes[at + 2] >> 2) & 3];
    if (bytes[at] != 0xFF || kbps == 0 || rate == 0) break;
    starts.push_back(at);
    at += 144 * kbps * 1000 / rate + ((bytes[at + 2] >> 1) & 1);
  }
  return starts;
}

struct WavFormat {
  uint16_t tag = 1;  // 1 PCM, 3 float
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  bool extensible = false;
};

// A RIFF/WAVE image: a fmt chunk for the format and a data chunk holding data as it stands.
inline std::vector<uint8_t> wavBytes(const WavFormat& f, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> fmt;
  const uint16_t block = static_cast<uint16_t>(f.channels * (f.bits / 8));
  putLe(fmt, f.extensible ? 0xFFFE : f.tag, 2);
  putLe(fmt, f.channels, 2);
  putLe(fmt, f.rate, 4);
  putLe(fmt, uint64_t{f.rate} * block, 4);
  putLe(fmt, block, 2);
  putLe(fmt, f.bits, 2);
  if (f.extensible) {
    putLe(fmt, 22, 2);
    putLe(fmt, f.bits, 2);
    putLe(fmt, f.channels == 2 ? 3 : 4, 4);
    const uint8_t guid[16] = {0,    0,    0,    0,    0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    putLe(fmt, f.tag, 2);
    fmt.insert(fmt.end(), guid + 2, guid + 16);
  }
  std::vector<uint8_t> out;
  putTag(out, "RIFF");
  putLe(out, 4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1), 4);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putLe(out, fmt.size(), 4);
  out.insert(out.end(), fmt.begin(), fmt.end());
  putTag(out, "data");
  putLe(out, data.size(), 4);
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  return out;
}

// 16-bit PCM at 44100 Hz from interleaved samples.
inline std::vector<uint8_t> wav16(const std::vector<int16_t>& samples, uint16_t channels = 2,
                                  uint32_t rate = 44100) {
  std::vector<uint8_t> data;
  for (int16_t s : samples) putLe(data, static_cast<uint16_t>(s), 2);
  WavFormat f;
  f.channels = channels;
  f.rate = rate;
  return wavBytes(f, data);
}

// A stereo wave of frames frames that holds left and right throughout.
inline std::vector<uint8_t> wavConstant(int16_t left, int16_t right, int32_t frames) {
  std::vector<int16_t> samples;
  for (int32_t i = 0; i < frames; ++i) {
    samples.push_back(left);
    samples.push_back(right);
  }
  return wav16(samples);
}

// Makes a fresh scratch folder with an empty Sound/ in it the working folder, and goes back
// (removing it) at the end.
class ScratchSoundFolder {
 public:
  ScratchSoundFolder() : previous_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/maruk_sound_XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_directory(folder_ / "Sound");
    std::filesystem::current_path(folder_);
  }
  ~ScratchSoundFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchSoundFolder(const ScratchSoundFolder&) = delete;
  ScratchSoundFolder& operator=(const ScratchSoundFolder&) = delete;

  // Puts a file into Sound/.
  void put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    writeBytes((folder_ / "Sound" / name).string(), bytes);
  }
  void remove(const std::string& name) const { std::filesystem::remove(folder_ / "Sound" / name); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};
