#include "sound/wav.h"

#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The part of the KSDATAFORMAT_SUBTYPE GUIDs that follows their two-byte format tag.
constexpr uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Format {
  uint16_t tag = 0;  // kFormatPcm or kFormatFloat once resolved
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

int32_t fail(KitPcm& out, const char* why) {
  out.samples.clear();
  out.rate = 0;
  out.error = why;
  return 0;
}

// Empty when the format is one this decoder plays, else why not.
const char* readFormat(const uint8_t* p, uint64_t size, Format& f) {
  if (size < 16) return "the format chunk is too short";
  f.tag = le16(p);
  f.channels = le16(p + 2);
  f.rate = le32(p + 4);
  f.blockAlign = le16(p + 12);
  f.bits = le16(p + 14);
  if (f.tag == kFormatExtensible) {
    if (size < 40 || le16(p + 16) < 22) return "the extensible format chunk is too short";
    if (std::memcmp(p + 26, kSubtypeTail, sizeof kSubtypeTail) != 0) {
      return "unknown extensible sub-format";
    }
    f.tag = le16(p + 24);
  }
  if (f.tag == kFormatPcm) {
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) {
      return "unsupported integer sample size";
    }
  } else if (f.tag == kFormatFloat) {
    if (f.bits != 32 && f.bits != 64) return "unsupported float sample size";
  } else {
    return "unsupported sample encoding (only PCM and float)";
  }
  if (f.channels != 1 && f.channels != 2) return "only mono and stereo are supported";
  if (f.rate < static_cast<uint32_t>(kKitMinSourceRate) ||
      f.rate > static_cast<uint32_t>(kKitMaxSourceRate)) {
    return "unsupported sample rate";
  }
  if (f.blockAlign != f.channels * (f.bits / 8)) return "the block size does not fit the format";
  return "";
}

int16_t decodeSample(const uint8_t* p, const Format& f) {
  if (f.tag == kFormatFloat) {
    if (f.bits == 32) {
      float v;
      std::memcpy(&v, p, sizeof v);
      return pcmFromFloat(v);
    }
    double v;
    std::memcpy(&v, p, sizeof v);
    return pcmFromFloat(v);
  }
  switch (f.bits) {
    case 8:
      return static_cast<int16_t>((p[0] - 128) * 256);
    case 16:
      return static_cast<int16_t>(le16(p));
    case 24: {
      int32_t v = p[0] | p[1] << 8 | p[2] << 16;
      if (v & 0x800000) v -= 0x1000000;
      return pcmFromFloat(v / 8388608.0);
    }
    default:
      return pcmFromFloat(static_cast<int32_t>(le32(p)) / 2147483648.0);
  }
}

}  // namespace

int32_t decodeWav(const uint8_t* data, size_t size, KitPcm& out) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WAVE", 4) != 0) {
    return fail(out, "not a RIFF/WAVE file");
  }
  Format format;
  bool haveFormat = false;
  const uint8_t* samples = nullptr;
  uint64_t sampleBytes = 0;
  // The RIFF size is often wrong in streamed files: walk the chunks that are really there.
  uint64_t at = 12;
  while (at + 8 <= size && !(haveFormat && samples)) {
    const uint8_t* chunk = data + at;
    const uint64_t declared = le32(chunk + 4);
    const uint64_t body = at + 8;
    const uint64_t available = declared < size - body ? declared : size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
      if (const char* why = readFormat(data + body, available, format); *why) {
        return fail(out, why);
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !samples) {
      // A cut-off file keeps what it holds.
      samples = data + body;
      sampleBytes = available;
    }
    at = body + declared + (declared & 1);
  }
  if (!haveFormat) return fail(out, "no format chunk");
  if (!samples) return fail(out, "no data chunk");

  const uint64_t frames = sampleBytes / format.blockAlign;
  if (frames > static_cast<uint64_t>(kKitMaxFrames)) return fail(out, "the sound is too long");
  const size_t width = format.bits / 8;
  out.samples.assign(frames * 2, 0);
  for (uint64_t i = 0; i < frames; ++i) {
    const uint8_t* frame = samples + i * format.blockAlign;
    const int16_t left = decodeSample(frame, format);
    out.samples[i * 2] = left;
    out.samples[i * 2 + 1] = format.channels == 2 ? decodeSample(frame + width, format) : left;
  }
  out.rate = static_cast<int32_t>(format.rate);
  out.error.clear();
  return -1;
}
