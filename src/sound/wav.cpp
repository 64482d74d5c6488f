#include "sound/wav.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/bytes.h"

namespace {

struct Memory {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t at;
};

sf_count_t memoryLength(void* user) {
  return static_cast<Memory*>(user)->size;
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  Memory& m = *static_cast<Memory*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.at : m.size;
  const sf_count_t to = base + offset;
  if (to < 0 || to > m.size) return -1;
  m.at = to;
  return to;
}

sf_count_t memoryRead(void* to, sf_count_t count, void* user) {
  Memory& m = *static_cast<Memory*>(user);
  const sf_count_t n = std::clamp<sf_count_t>(m.size - m.at, 0, std::max<sf_count_t>(count, 0));
  if (n > 0) std::memcpy(to, m.data + m.at, static_cast<size_t>(n));
  m.at += n;
  return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t memoryTell(void* user) {
  return static_cast<Memory*>(user)->at;
}

struct CloseFile {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

int32_t fail(KitPcm& out, const char* why) {
  out.samples.clear();
  out.samples.shrink_to_fit();
  out.rate = 0;
  out.error = why;
  return 0;
}

// What share of a channel goes to the left and to the right.
struct Weight {
  float left;
  float right;
};

Weight weightOf(int position) {
  constexpr float kBoth = 0.70710678f;
  switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
      return {1.0f, 0.0f};
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
      return {0.0f, 1.0f};
    case SF_CHANNEL_MAP_LFE:
      return {0.0f, 0.0f};
    default:
      return {kBoth, kBoth};
  }
}

// The weights of each channel, each side scaled so the mix keeps the level of its channels. A
// file that names no positions has them in the usual WAVE order.
std::vector<Weight> downmix(SNDFILE* file, int channels) {
  if (channels == 1) return {{1.0f, 1.0f}};
  if (channels == 2) return {{1.0f, 0.0f}, {0.0f, 1.0f}};
  static constexpr int kWaveOrder[] = {SF_CHANNEL_MAP_FRONT_LEFT,
                                       SF_CHANNEL_MAP_FRONT_RIGHT,
                                       SF_CHANNEL_MAP_FRONT_CENTER,
                                       SF_CHANNEL_MAP_LFE,
                                       SF_CHANNEL_MAP_REAR_LEFT,
                                       SF_CHANNEL_MAP_REAR_RIGHT,
                                       SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,
                                       SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,
                                       SF_CHANNEL_MAP_REAR_CENTER,
                                       SF_CHANNEL_MAP_SIDE_LEFT,
                                       SF_CHANNEL_MAP_SIDE_RIGHT};
  std::vector<int> map(static_cast<size_t>(channels), SF_CHANNEL_MAP_INVALID);
  if (!sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                  static_cast<int>(map.size() * sizeof(int)))) {
    for (size_t i = 0; i < map.size(); ++i) {
      map[i] = i < std::size(kWaveOrder) ? kWaveOrder[i] : SF_CHANNEL_MAP_INVALID;
    }
  }
  std::vector<Weight> weights;
  float left = 0.0f, right = 0.0f;
  for (int position : map) {
    weights.push_back(weightOf(position));
    left += weights.back().left;
    right += weights.back().right;
  }
  for (Weight& w : weights) {
    w.left = left > 0.0f ? w.left / left : 0.0f;
    w.right = right > 0.0f ? w.right / right : 0.0f;
  }
  return weights;
}

// Frames a block encoding (ADPCM, GSM 6.10, ...) holds by the 'fact' chunk its writer must add:
// the data chunk counts the last block whole, and decoded, its unused part is noise (a burst at
// near full scale after every GSM effect that sox writes). -1 without such a count.
sf_count_t factFrames(SNDFILE* file, const SF_INFO& info) {
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return -1;
    default:
      break;
  }
  SF_CHUNK_INFO wanted{};
  std::memcpy(wanted.id, "fact", 4);
  wanted.id_size = 4;
  SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
  SF_CHUNK_INFO got{};
  if (!chunk || sf_get_chunk_size(chunk, &got) != SF_ERR_NO_ERROR || got.datalen < 4) return -1;
  uint8_t count[64] = {};
  if (got.datalen > sizeof count) return -1;
  got.data = count;
  if (sf_get_chunk_data(chunk, &got) != SF_ERR_NO_ERROR) return -1;
  return static_cast<sf_count_t>(le32(count));
}

// The container, from its first bytes: libsndfile would otherwise try every format it knows
// on the file (Ogg, FLAC, MPEG, ...), and some of their decoders leak on damaged data.
bool hasWaveHeader(const uint8_t* data, size_t size) {
  if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  return std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RIFX", 4) == 0 ||
         std::memcmp(data, "RF64", 4) == 0;
}

// The format tag of the first fmt chunk (its sub-format's in an extensible one); -1 without one
// before the data.
int32_t formatTag(const uint8_t* data, size_t size) {
  const bool big = std::memcmp(data, "RIFX", 4) == 0;
  const auto word = [big](const uint8_t* p) {
    return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : le16(p);
  };
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t length = big ? __builtin_bswap32(le32(data + at + 4)) : le32(data + at + 4);
    if (std::memcmp(data + at, "data", 4) == 0) return -1;
    if (std::memcmp(data + at, "fmt ", 4) == 0) {
      if (length < 2 || at + 10 > size) return -1;
      const uint16_t tag = word(data + at + 8);
      if (tag == 0xFFFE && length >= 26 && at + 34 <= size) return word(data + at + 32);
      return tag;
    }
    at += 8 + size_t{length} + (length & 1);
  }
  return -1;
}

// MPEG audio in a WAV file would be decoded by libsndfile's own MPEG decoder.
bool holdsMpeg(const uint8_t* data, size_t size) {
  const int32_t tag = formatTag(data, size);
  return tag == 0x0050 || tag == 0x0055;
}

bool isWave(const SF_INFO& info) {
  const int container = info.format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
}

// No WAV encoding packs more than a few frames into a byte (GSM 6.10, the densest, five).
constexpr sf_count_t kMostFramesPerByte = 8;

int32_t decode(SNDFILE* file, const SF_INFO& info, size_t size, KitPcm& out) {
  const int channels = info.channels;
  const std::vector<Weight> weights = downmix(file, channels);
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> block(static_cast<size_t>(kBlock * channels));
  // The header's count, as far as the file could hold it: a count it cannot hold costs nothing.
  const sf_count_t likely =
      std::min(info.frames, static_cast<sf_count_t>(size) * kMostFramesPerByte);
  out.samples.reserve(static_cast<size_t>(likely) * 2);
  for (;;) {
    const sf_count_t got = sf_readf_float(file, block.data(), kBlock);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      const float* frame = block.data() + i * channels;
      float left = 0.0f, right = 0.0f;
      for (int c = 0; c < channels; ++c) {
        left += weights[c].left * frame[c];
        right += weights[c].right * frame[c];
      }
      out.samples.push_back(pcmFromFloat(left));
      out.samples.push_back(pcmFromFloat(right));
    }
    // The header's count is all the room there is: a decoder that makes more is cut there.
    if (pcmFrames(out) >= info.frames) break;
  }
  out.samples.resize(std::min(out.samples.size(), static_cast<size_t>(info.frames) * 2));
  if (sf_error(file) != SF_ERR_NO_ERROR && out.samples.empty()) {
    return fail(out, sf_strerror(file));
  }
  out.rate = info.samplerate;
  out.error.clear();
  return -1;
}

}  // namespace

int32_t decodeWav(const uint8_t* data, size_t size, KitPcm& out) {
  if (!data || size == 0) return fail(out, "the file is empty");
  if (!hasWaveHeader(data, size)) return fail(out, "not a RIFF/WAVE file");
  if (holdsMpeg(data, size)) return fail(out, "MPEG audio in a WAV file is not read");
  Memory memory{data, static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, CloseFile> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) return fail(out, sf_strerror(nullptr));
  if (!isWave(info)) return fail(out, "not a RIFF/WAVE file");
  if (info.channels < 1) return fail(out, "no channels");
  if (info.samplerate < kKitMinSourceRate || info.samplerate > kKitMaxSourceRate) {
    return fail(out, "unsupported sample rate");
  }
  const sf_count_t fact = factFrames(file.get(), info);
  if (fact > 0 && fact < info.frames) info.frames = fact;
  // Checked from the header: the whole sound at the kit's rate must fit the kit's limit.
  if (info.frames < 0 || info.frames > kKitMaxFrames / kKitRate * info.samplerate) {
    return fail(out, "the sound is too long");
  }
  try {
    return decode(file.get(), info, size, out);
  } catch (const std::bad_alloc&) {
    return fail(out, "out of memory");
  }
}
