#include "sound/mp3.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Frames, at the stream's rate, beyond which a track is refused: the kit's limit with room for
// what the gapless trim removes again.
constexpr int64_t kTrimAllowance = 2 * 4096;
// The decoder's own delay, which the library's gapless trim allows for at both ends.
constexpr int64_t kDecoderDelay = 529;
// The most frames one MPEG frame holds.
constexpr int64_t kMostPieceFrames = 1152;

// The fewest bytes a frame of this kind can take: at the lowest bit rate its version and layer
// have. A tag that counts more frames than the file could hold at that size lies.
int64_t smallestFrameBytes(const mpg123_frameinfo2& info) {
  const bool mpeg1 = info.version == MPG123_1_0;
  const int64_t rate = info.rate > 0 ? info.rate : 48000;
  if (info.layer == 1) return 12 * 32000 / rate * 4;
  const int64_t lowestBitRate = mpeg1 ? 32000 : 8000;
  const int64_t factor = info.layer == 3 && !mpeg1 ? 72 : 144;
  return std::max<int64_t>(factor * lowestBitRate / rate, 1);
}

}  // namespace

// Lives on the heap: libmpg123 reads the file through a pointer to it.
struct Mp3State {
  std::vector<uint8_t> file;
  size_t at = 0;  // where libmpg123 reads next
  mpg123_handle* handle = nullptr;
  int64_t maxFrames = 0;
  int64_t declared = -1;     // MPEG frames the encoder's tag counts; -1 without a tag
  int64_t framesSeen = 0;    // MPEG frames parsed, whole ones the trim took included
  uint64_t framedBytes = 0;  // bytes those frames take
  uint64_t streamBytes = 0;  // bytes from the first frame to the end of the file
  int64_t decoded = 0;       // frames handed out or pending, after the gapless trim
  // Frames of the encoder's padding that the library cuts only when the stream holds every
  // frame its tag counts: a stream that lost frames keeps them, so they are held back here.
  int64_t back = 0;
  const int16_t* piece = nullptr;
  int64_t pieceFrames = 0;
  bool pending = false;  // piece holds frames not handed out yet
  bool failed = false;

  Mp3State() = default;
  Mp3State(const Mp3State&) = delete;
  Mp3State& operator=(const Mp3State&) = delete;
  ~Mp3State() {
    if (handle) mpg123_delete(handle);
  }
};

Mp3Stream::Mp3Stream() = default;
Mp3Stream::~Mp3Stream() = default;
Mp3Stream::Mp3Stream(Mp3Stream&&) noexcept = default;
Mp3Stream& Mp3Stream::operator=(Mp3Stream&&) noexcept = default;

namespace {

mpg123_ssize_t readMemory(void* handle, void* to, size_t count) {
  Mp3State& s = *static_cast<Mp3State*>(handle);
  const size_t n = std::min(count, s.file.size() - s.at);
  std::memcpy(to, s.file.data() + s.at, n);
  s.at += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seekMemory(void* handle, off_t offset, int whence) {
  Mp3State& s = *static_cast<Mp3State*>(handle);
  const off_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<off_t>(s.at)
                                          : static_cast<off_t>(s.file.size());
  const off_t to = base + offset;
  if (to < 0 || to > static_cast<off_t>(s.file.size())) return -1;
  s.at = static_cast<size_t>(to);
  return to;
}

int32_t failStream(Mp3Stream& stream, const std::string& why) {
  stream.error = why;
  if (stream.state) stream.state->failed = true;
  return 0;
}

// The library's own words where it has them.
std::string libraryError(mpg123_handle* handle, int code) {
  if (code == MPG123_ERR && handle) return mpg123_strerror(handle);
  return mpg123_plain_strerror(code);
}

// The frames really in the file, read from their headers alone on a handle of its own: the
// decoder's handle would drop its gapless trim on learning the tag was wrong. -1 when unknown.
int64_t countFrames(Mp3State& s) {
  int code = MPG123_OK;
  mpg123_handle* counter = mpg123_new(nullptr, &code);
  if (!counter) return -1;
  Mp3State view;
  view.file.swap(s.file);  // lent for the count
  mpg123_param2(counter, MPG123_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
  int64_t frames = -1;
  if (mpg123_replace_reader_handle(counter, readMemory, seekMemory, nullptr) == MPG123_OK &&
      mpg123_open_handle(counter, &view) == MPG123_OK && mpg123_scan(counter) == MPG123_OK) {
    frames = mpg123_framelength(counter);
  }
  mpg123_delete(counter);
  view.file.swap(s.file);
  return frames;
}

bool setUp(Mp3State& s, std::string& why) {
  int code = MPG123_OK;
  s.handle = mpg123_new(nullptr, &code);
  if (!s.handle) {
    why = mpg123_plain_strerror(code);
    return false;
  }
  // Gapless: the encoder's delay and padding named in its tag are cut off, so a track decodes to
  // the length that was encoded and loops without a gap. ID3v2 tags are skipped unread: the
  // library would allocate whatever size a tag's header claims before reading it.
  mpg123_param2(s.handle, MPG123_FLAGS,
                MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
  mpg123_format_none(s.handle);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) {
    mpg123_format(s.handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  code = mpg123_replace_reader_handle(s.handle, readMemory, seekMemory, nullptr);
  if (code == MPG123_OK) code = mpg123_open_handle(s.handle, &s);
  if (code != MPG123_OK) {
    why = libraryError(s.handle, code);
    return false;
  }
  return true;
}

// Decodes the next MPEG frame into the piece: -1 when it holds one (it may be empty where the
// trim takes a whole frame), 0 at the end or on failure.
int32_t decodeFrame(Mp3Stream& stream) {
  Mp3State& s = *stream.state;
  if (s.failed) return 0;
  for (;;) {
    off_t number = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int code = mpg123_decode_frame(s.handle, &number, &audio, &bytes);
    if (code == MPG123_DONE) return 0;
    if (code == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(s.handle, &rate, &channels, &encoding);
      if (stream.rate == 0) {
        if (rate < kKitMinSourceRate || rate > kKitMaxSourceRate) {
          return failStream(stream, "bad sample rate");
        }
        stream.rate = static_cast<int32_t>(rate);
        s.maxFrames = kKitMaxFrames * rate / kKitRate + kTrimAllowance;
      } else if (rate != stream.rate) {
        return failStream(stream, "the sample rate changes within the stream");
      }
      if (bytes == 0) continue;
    } else if (code != MPG123_OK) {
      return failStream(stream, libraryError(s.handle, code));
    }
    if (stream.rate == 0) return failStream(stream, "no MPEG audio found");
    mpg123_frameinfo2 info{};
    if (mpg123_info2(s.handle, &info) == MPG123_OK) {
      s.framedBytes += static_cast<uint64_t>(std::max(info.framesize, 0));
    }
    // The library hands out no frame that the trim takes whole: its numbers count them.
    s.framesSeen = std::max<int64_t>(s.framesSeen + 1, static_cast<int64_t>(number) + 1);
    const int64_t frames = static_cast<int64_t>(bytes / 4);
    if (frames > kMostPieceFrames) return failStream(stream, "the MPEG decoder failed");
    if (s.decoded + frames > s.maxFrames) return failStream(stream, "the track is too long");
    s.piece = reinterpret_cast<const int16_t*>(audio);
    s.pieceFrames = frames;
    s.decoded += frames;
    return -1;
  }
}

int32_t fail(KitPcm& out, const std::string& why) {
  out.samples.clear();
  out.samples.shrink_to_fit();
  out.rate = 0;
  out.error = why;
  return 0;
}

}  // namespace

int32_t mp3Open(Mp3Stream& stream, const uint8_t* data, size_t size) {
  if (!data) {
    stream = Mp3Stream{};
    return failStream(stream, "no MPEG audio found");
  }
  return mp3Open(stream, std::vector<uint8_t>(data, data + size));
}

int32_t mp3Open(Mp3Stream& stream, std::vector<uint8_t>&& file) {
  stream = Mp3Stream{};
  if (file.empty()) return failStream(stream, "no MPEG audio found");
  stream.state = std::make_unique<Mp3State>();
  Mp3State& s = *stream.state;
  s.file = std::move(file);
  std::string why;
  if (!setUp(s, why)) return failStream(stream, why);
  // The first frame's header and the encoder's tag, before any audio is decoded.
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(s.handle, &rate, &channels, &encoding) != MPG123_OK) {
    return failStream(stream, "no MPEG audio found");
  }
  if (rate < kKitMinSourceRate || rate > kKitMaxSourceRate) {
    return failStream(stream, "bad sample rate");
  }
  stream.rate = static_cast<int32_t>(rate);
  s.maxFrames = kKitMaxFrames * rate / kKitRate + kTrimAllowance;
  s.streamBytes =
      s.file.size() - static_cast<uint64_t>(std::max<off_t>(mpg123_framepos(s.handle), 0));

  // With the encoder's tag the library knows the stream's frames before it has read them.
  long tagged = 0;
  double unused = 0;
  mpg123_getstate2(s.handle, MPG123_ACCURATE, &tagged, &unused);
  mpg123_frameinfo2 info{};
  if (mpg123_info2(s.handle, &info) != MPG123_OK) return failStream(stream, "no MPEG audio found");
  const off_t declared = tagged ? mpg123_framelength(s.handle) : -1;
  // A tag may claim any length: it must fit the file before anything is sized from it.
  const uint64_t most = s.streamBytes / static_cast<uint64_t>(smallestFrameBytes(info));
  if (declared > 0 && static_cast<uint64_t>(declared) > most) {
    return failStream(stream, "the encoder's tag counts more frames than the file holds");
  }
  const int64_t frames = countFrames(s);
  if (declared > 0 && frames + declared / 8 + 1 < declared) {
    return failStream(stream, "the stream is cut short");
  }
  s.declared = declared;
  const int64_t perFrame = std::max(mpg123_spf(s.handle), 1);
  // The kit's limit, from the headers, before any of it is decoded.
  if (frames > 0 && frames > s.maxFrames / perFrame) {
    return failStream(stream, "the track is too long");
  }
  if (declared > 0) {
    long padding = -1;
    mpg123_getstate2(s.handle, MPG123_ENC_PADDING, &padding, &unused);
    s.back = std::max<int64_t>(padding - kDecoderDelay, 0);
    const int64_t samples = mpg123_length(s.handle);
    const int64_t lost = std::max<int64_t>(declared - frames, 0);
    const int64_t counted = samples - lost * perFrame;
    if (counted > 0 && counted <= s.maxFrames) stream.counted = counted;
  }
  if (frames > 0) {
    // The margin keeps damaged frames that chance headers make out of junk.
    const int64_t most = std::max<int64_t>(frames, declared);
    stream.room = std::min<int64_t>((most + most / 8 + 2) * perFrame, s.maxFrames);
  }
  if (!decodeFrame(stream)) {
    return stream.error.empty() ? failStream(stream, "no MPEG audio found") : 0;
  }
  s.pending = true;
  return -1;
}

int32_t mp3Next(Mp3Stream& stream, const int16_t** samples, int64_t* frames) {
  if (!stream.state) return 0;
  Mp3State& s = *stream.state;
  for (;;) {
    if (!s.pending && !decodeFrame(stream)) return 0;
    s.pending = false;
    if (s.pieceFrames == 0) continue;
    *samples = s.piece;
    *frames = s.pieceFrames;
    return -1;
  }
}

int64_t mp3Kept(const Mp3Stream& stream) {
  if (!stream.state) return 0;
  const Mp3State& s = *stream.state;
  return std::max<int64_t>(s.decoded - (s.pending ? s.pieceFrames : 0) - s.back, 0);
}

int32_t mp3Finish(Mp3Stream& stream, int64_t* frames) {
  if (!stream.state || stream.state->failed) {
    return stream.error.empty() ? failStream(stream, "no MPEG audio found") : 0;
  }
  const Mp3State& s = *stream.state;
  // Junk can hold a few chance frame headers; a real stream is made of frames.
  if (s.framesSeen == 0 || s.framedBytes * 2 < s.streamBytes) {
    return failStream(stream, "no MPEG audio found");
  }
  // A frame or two lost to damage is not a cut.
  if (s.declared > 0 && s.framesSeen + s.declared / 8 + 1 < s.declared) {
    return failStream(stream, "the stream is cut short");
  }
  // A stream with every frame its tag counts had its padding cut by the library.
  const int64_t whole = s.decoded - (s.pending ? s.pieceFrames : 0);
  if (frames) *frames = s.framesSeen >= s.declared ? whole : std::max<int64_t>(whole - s.back, 0);
  return -1;
}

int32_t mp3DecodeRest(Mp3Stream& stream, KitPcm& out) {
  out.samples.clear();
  out.error.clear();
  try {
    if (stream.counted > 0) out.samples.reserve(static_cast<size_t>(stream.counted) * 2);
    const int16_t* samples = nullptr;
    int64_t frames = 0;
    while (mp3Next(stream, &samples, &frames)) {
      out.samples.insert(out.samples.end(), samples, samples + frames * 2);
    }
    if (!mp3Finish(stream, &frames)) return fail(out, stream.error);
    out.samples.resize(static_cast<size_t>(frames) * 2);
    if (out.samples.capacity() > out.samples.size() + out.samples.size() / 8) {
      out.samples.shrink_to_fit();
    }
  } catch (const std::bad_alloc&) {
    return fail(out, "out of memory");
  }
  out.rate = stream.rate;
  return -1;
}

int32_t decodeMp3(const uint8_t* data, size_t size, KitPcm& out) {
  Mp3Stream stream;
  try {
    if (!mp3Open(stream, data, size)) return fail(out, stream.error);
  } catch (const std::bad_alloc&) {
    return fail(out, "out of memory");
  }
  return mp3DecodeRest(stream, out);
}
