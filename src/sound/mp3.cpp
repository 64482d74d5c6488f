#include "sound/mp3.h"

#include <mad.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

static_assert(kMp3Guard == MAD_BUFFER_GUARD);

namespace {

uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The decoder's own delay: the first output samples of any stream that come before its audio.
constexpr int64_t kDecoderDelay = 529;
// Frames, at the stream's rate, beyond which a track is refused: the kit's limit with room for
// what trimming removes again.
constexpr int64_t kTrimAllowance = 2 * 4096;

// Bytes an ID3v2 tag at p takes (header, body and footer); 0 when none starts there.
size_t id3v2Length(const uint8_t* p, size_t available) {
  if (available < 10 || std::memcmp(p, "ID3", 3) != 0 || p[3] == 0xFF || p[4] == 0xFF) return 0;
  if ((p[6] | p[7] | p[8] | p[9]) & 0x80) return 0;  // sizes are synchsafe
  const size_t body = static_cast<size_t>(p[6]) << 21 | static_cast<size_t>(p[7]) << 14 |
                      static_cast<size_t>(p[8]) << 7 | p[9];
  return 10 + body + ((p[5] & 0x10) ? 10 : 0);
}

// Bytes an APE tag whose header or footer starts at p takes from that point (header, items and
// footer when it is a header; the footer's own 32 when it is a footer); 0 when none starts there.
size_t apeLength(const uint8_t* p, size_t available) {
  if (available < 32 || std::memcmp(p, "APETAGEX", 8) != 0) return 0;
  const size_t itemsAndFooter = le32(p + 12);
  const bool isHeader = (le32(p + 20) & 0x20000000u) != 0;
  return isHeader ? 32 + itemsAndFooter : 32;
}

// The tags that may close a file: ID3v1 last, an APE tag (with or without a header) before it.
size_t trailingTagsStart(const uint8_t* data, size_t size) {
  size_t end = size;
  if (end >= 128 && std::memcmp(data + end - 128, "TAG", 3) == 0) end -= 128;
  if (end >= 32 && std::memcmp(data + end - 32, "APETAGEX", 8) == 0) {
    const size_t itemsAndFooter = le32(data + end - 32 + 12);
    const bool hasHeader = (le32(data + end - 32 + 20) & 0x80000000u) != 0;
    const size_t total = itemsAndFooter + (hasHeader ? 32 : 0);
    if (itemsAndFooter >= 32 && total <= end) end -= total;
  }
  return end;
}

struct EncoderTag {
  bool present = false;  // the first frame is a Xing/Info frame, not audio
  int64_t frames = -1;   // audio frames it counts; -1 when it does not say
  int64_t bytes = -1;    // bytes of the stream, this frame included; -1 when it does not say
  int64_t delay = -1;    // samples the encoder put in front; -1 without a LAME extension
  int64_t padding = 0;   // samples it added behind
};

// Reads the Xing/Info tag of a Layer III frame, if it is one.
EncoderTag readEncoderTag(const mad_header& header, const uint8_t* frame, size_t length) {
  EncoderTag tag;
  if (header.layer != MAD_LAYER_III) return tag;
  const bool lsf = (header.flags & MAD_FLAG_LSF_EXT) != 0;
  const bool mono = header.mode == MAD_MODE_SINGLE_CHANNEL;
  size_t at = 4 + ((header.flags & MAD_FLAG_PROTECTION) ? 2 : 0) +
              (lsf ? (mono ? 9 : 17) : (mono ? 17 : 32));
  if (at + 8 > length) return tag;
  if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0) {
    return tag;
  }
  tag.present = true;
  const uint32_t flags = be32(frame + at + 4);
  at += 8;
  if (flags & 1) {
    if (at + 4 > length) return tag;
    tag.frames = be32(frame + at);
    at += 4;
  }
  if (flags & 2) {
    if (at + 4 > length) return tag;
    tag.bytes = be32(frame + at);
    at += 4;
  }
  if (flags & 4) at += 100;
  if (flags & 8) at += 4;
  if (at + 24 > length) return tag;
  const uint8_t* lame = frame + at;
  if (std::memcmp(lame, "LAME", 4) != 0 && std::memcmp(lame, "Lavf", 4) != 0 &&
      std::memcmp(lame, "Lavc", 4) != 0) {
    return tag;
  }
  tag.delay = lame[21] << 4 | lame[22] >> 4;
  tag.padding = (lame[22] & 0x0F) << 8 | lame[23];
  return tag;
}

int16_t toPcm(mad_fixed_t sample) {
  sample += 1L << (MAD_F_FRACBITS - 16);
  if (sample >= MAD_F_ONE) sample = MAD_F_ONE - 1;
  if (sample < -MAD_F_ONE) sample = -MAD_F_ONE;
  return static_cast<int16_t>(sample >> (MAD_F_FRACBITS + 1 - 16));
}

struct MadDecoder {
  mad_stream stream;
  mad_frame frame;
  mad_synth synth;
  MadDecoder() {
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
  }
  ~MadDecoder() {
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
  }
  MadDecoder(const MadDecoder&) = delete;
  MadDecoder& operator=(const MadDecoder&) = delete;
};

// The most frames one MPEG frame holds.
constexpr int64_t kMostPieceFrames = 1152;

}  // namespace

// Lives on the heap: libmad keeps pointers into the buffer and into itself.
struct Mp3State {
  std::vector<uint8_t> buffer;
  MadDecoder mad;
  size_t fileBytes = 0;
  size_t streamBytes = 0;
  unsigned rate = 0;
  int64_t maxFrames = 0;
  int64_t framesSeen = 0;  // audio frames, damaged ones included
  uint64_t framedBytes = 0;
  bool first = true;
  EncoderTag tag;
  int64_t decoded = 0;    // frames decoded, the encoder's delay included
  int64_t frontLeft = 0;  // frames of the encoder's delay not yet dropped
  int64_t back = 0;       // frames the encoder's padding takes off the end
  bool failed = false;
  int16_t piece[kMostPieceFrames * 2];
  int64_t pieceFrames = 0;
  bool pending = false;  // piece holds a frame not handed out yet
};

Mp3Stream::Mp3Stream() = default;
Mp3Stream::~Mp3Stream() = default;
Mp3Stream::Mp3Stream(Mp3Stream&&) noexcept = default;
Mp3Stream& Mp3Stream::operator=(Mp3Stream&&) noexcept = default;

namespace {

int32_t failStream(Mp3Stream& stream, const char* why) {
  stream.error = why;
  if (stream.state) stream.state->failed = true;
  return 0;
}

// Decodes the next MPEG frame into the piece: -1 when it holds one (silence for a damaged frame
// whose time is kept), 0 at the end or on failure.
int32_t decodeFrame(Mp3Stream& stream) {
  Mp3State& s = *stream.state;
  if (s.failed) return 0;
  MadDecoder& mad = s.mad;
  for (;;) {
    if (mad_frame_decode(&mad.frame, &mad.stream) != 0) {
      const mad_error error = mad.stream.error;
      if (error == MAD_ERROR_BUFLEN) return 0;  // the end of the stream
      if (!MAD_RECOVERABLE(error)) return failStream(stream, "the MPEG decoder failed");
      if (error == MAD_ERROR_LOSTSYNC) {
        const uint8_t* at = mad.stream.this_frame;
        const size_t left = static_cast<size_t>(mad.stream.bufend - at);
        size_t skip = 0;
        if (left >= 3 && std::memcmp(at, "TAG", 3) == 0) skip = 128;
        if (!skip) skip = apeLength(at, left);
        if (!skip) skip = id3v2Length(at, left);
        if (skip) mad_stream_skip(&mad.stream, skip);
        continue;
      }
      // A frame whose header was read but whose audio is damaged: keep its time as silence,
      // so a looping track stays in step. Before the first good frame it is likely junk.
      if (error >= 0x0200 && s.rate != 0 && mad.frame.header.samplerate == s.rate) {
        const int64_t length = 32 * MAD_NSBSAMPLES(&mad.frame.header);
        if (s.decoded + length > s.maxFrames) return failStream(stream, "the track is too long");
        std::fill(s.piece, s.piece + length * 2, int16_t{0});
        s.pieceFrames = length;
        s.decoded += length;
        ++s.framesSeen;
        s.framedBytes += static_cast<uint64_t>(mad.stream.next_frame - mad.stream.this_frame);
        return -1;
      }
      continue;
    }
    const mad_header& header = mad.frame.header;
    const size_t frameBytes = static_cast<size_t>(mad.stream.next_frame - mad.stream.this_frame);
    s.framedBytes += frameBytes;
    if (s.first) {
      s.first = false;
      s.tag = readEncoderTag(header, mad.stream.this_frame, frameBytes);
      if (s.tag.present) continue;  // its audio is only silence
    }
    if (s.rate == 0) {
      s.rate = header.samplerate;
      if (s.rate < static_cast<unsigned>(kKitMinSourceRate)) {
        return failStream(stream, "bad sample rate");
      }
      s.maxFrames = kKitMaxFrames * s.rate / kKitRate + kTrimAllowance;
    } else if (header.samplerate != s.rate) {
      return failStream(stream, "the sample rate changes within the stream");
    }
    ++s.framesSeen;
    mad_synth_frame(&mad.synth, &mad.frame);
    const mad_pcm& pcm = mad.synth.pcm;
    if (s.decoded + pcm.length > s.maxFrames) return failStream(stream, "the track is too long");
    const mad_fixed_t* left = pcm.samples[0];
    const mad_fixed_t* right = pcm.channels == 2 ? pcm.samples[1] : pcm.samples[0];
    for (unsigned i = 0; i < pcm.length; ++i) {
      s.piece[i * 2] = toPcm(left[i]);
      s.piece[i * 2 + 1] = toPcm(right[i]);
    }
    s.pieceFrames = pcm.length;
    s.decoded += pcm.length;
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
  const uint8_t* data = file.data();
  const size_t size = file.size();
  size_t begin = 0;
  while (size_t tag = id3v2Length(data + begin, size - begin)) {
    if (tag > size - begin) return failStream(stream, "no MPEG audio found");
    begin += tag;
  }
  const size_t end = trailingTagsStart(data + begin, size - begin) + begin;
  const size_t streamBytes = end - begin;
  if (streamBytes == 0) return failStream(stream, "no MPEG audio found");

  stream.state = std::make_unique<Mp3State>();
  Mp3State& s = *stream.state;
  s.fileBytes = size;
  s.streamBytes = streamBytes;
  // libmad needs MAD_BUFFER_GUARD zero bytes after the stream to decode its last frame; they
  // take the place of the tags behind it.
  s.buffer = std::move(file);
  if (s.buffer.size() < end + MAD_BUFFER_GUARD) s.buffer.resize(end + MAD_BUFFER_GUARD);
  std::fill(s.buffer.begin() + static_cast<ptrdiff_t>(end),
            s.buffer.begin() + static_cast<ptrdiff_t>(end + MAD_BUFFER_GUARD), uint8_t{0});
  mad_stream_buffer(&s.mad.stream, s.buffer.data() + begin, streamBytes + MAD_BUFFER_GUARD);

  if (!decodeFrame(stream)) {
    return stream.error.empty() ? failStream(stream, "no MPEG audio found") : 0;
  }
  s.pending = true;
  const EncoderTag& tag = s.tag;
  // A frame lost to damage is not a cut: the file's length tells, when the tag gives the length
  // it was written with. Encoders differ on whether that counts tags, so the whole file counts.
  if (tag.bytes > 0 && static_cast<int64_t>(size) < tag.bytes) {
    return failStream(stream, "the stream is cut short");
  }
  if (tag.delay >= 0) {
    s.frontLeft = tag.delay + kDecoderDelay;
    s.back = tag.padding > kDecoderDelay ? tag.padding - kDecoderDelay : 0;
  }
  stream.rate = static_cast<int32_t>(s.rate);
  if (tag.frames > 0 && tag.frames <= static_cast<int64_t>(streamBytes)) {
    const int64_t frames = tag.frames * s.pieceFrames;
    if (frames <= s.maxFrames) stream.counted = frames > s.frontLeft ? frames - s.frontLeft : 0;
    // The count holds when the stream is no longer than the tag says; the margin keeps damaged
    // frames that chance headers make out of junk.
    if (tag.bytes > 0 && static_cast<int64_t>(streamBytes) <= tag.bytes) {
      int64_t most = (tag.frames + tag.frames / 8 + 2) * s.pieceFrames;
      if (most > s.maxFrames) most = s.maxFrames;
      stream.room = most > s.frontLeft ? most - s.frontLeft : 0;
    }
  }
  return -1;
}

int32_t mp3Next(Mp3Stream& stream, const int16_t** samples, int64_t* frames) {
  if (!stream.state) return 0;
  Mp3State& s = *stream.state;
  for (;;) {
    if (!s.pending && !decodeFrame(stream)) return 0;
    s.pending = false;
    const int64_t drop = std::min(s.frontLeft, s.pieceFrames);
    s.frontLeft -= drop;
    if (drop == s.pieceFrames) continue;
    *samples = s.piece + drop * 2;
    *frames = s.pieceFrames - drop;
    return -1;
  }
}

int64_t mp3Kept(const Mp3Stream& stream) {
  if (!stream.state) return 0;
  const Mp3State& s = *stream.state;
  const int64_t front = s.tag.delay >= 0 ? s.tag.delay + kDecoderDelay : 0;
  const int64_t kept = s.decoded - (s.pending ? s.pieceFrames : 0) - front - s.back;
  return kept > 0 ? kept : 0;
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
  if (s.tag.bytes <= 0 && s.tag.frames > 0 && s.framesSeen < s.tag.frames) {
    return failStream(stream, "the stream is cut short");
  }
  if (frames) *frames = mp3Kept(stream);
  return -1;
}

int32_t mp3DecodeRest(Mp3Stream& stream, KitPcm& out) {
  out.samples.clear();
  out.error.clear();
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
  out.rate = stream.rate;
  return -1;
}

int32_t decodeMp3(const uint8_t* data, size_t size, KitPcm& out) {
  Mp3Stream stream;
  if (!mp3Open(stream, data, size)) return fail(out, stream.error);
  return mp3DecodeRest(stream, out);
}
