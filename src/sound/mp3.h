#pragma once
// MP3 decoding from memory with libmpg123, whole or a piece at a time.
//
// Tags are skipped, damaged frames are recovered from, and the encoder's delay and padding noted
// in a LAME tag are cut off (the library's gapless mode), so a track decodes to exactly the
// length that was encoded and loops without a gap. Mono is put on both channels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/pcm.h"

// -1 with out holding the frames at the stream's own rate; 0 with out.error saying why: no MPEG
// audio, a change of sample rate, a stream cut shorter than its tag says, a tag that counts more
// than the file holds, too long a track or no memory for it.
int32_t decodeMp3(const uint8_t* data, size_t size, KitPcm& out);

// A stream decoded piece by piece. What its start tells is known once it is open; the pieces
// joined, cut to the length mp3Finish gives, are exactly what decodeMp3 makes of the same bytes.
struct Mp3State;
struct Mp3Stream {
  int32_t rate = 0;  // the stream's rate
  // Frames the pieces add up to by the encoder's count of the stream's frames; -1 without one.
  int64_t counted = -1;
  // Frames that hold every piece for certain: the count with room for damage; -1 when the
  // stream may hold more than its tag counts.
  int64_t room = -1;
  std::string error;  // why opening or decoding failed
  std::unique_ptr<Mp3State> state;

  Mp3Stream();
  ~Mp3Stream();
  Mp3Stream(Mp3Stream&&) noexcept;
  Mp3Stream& operator=(Mp3Stream&&) noexcept;
};

// Reads the tags and the first frames of a file: -1 when it is MPEG audio that the rest of the
// file may complete, 0 with error saying why not. Damage further on only shows while decoding.
// The tag's count is checked against the file's size before counted and room are set from it.
int32_t mp3Open(Mp3Stream& stream, const uint8_t* data, size_t size);
// The same without a copy: the stream keeps the file.
int32_t mp3Open(Mp3Stream& stream, std::vector<uint8_t>&& file);
// Decodes on to the next piece of sound: -1 with *samples at *frames stereo frames, valid until
// the next call; 0 at the end of the stream, or when decoding failed (error says why then).
int32_t mp3Next(Mp3Stream& stream, const int16_t** samples, int64_t* frames);
// Frames of the pieces so far that the finished track keeps whatever follows: all but those the
// encoder's padding may still take back from the end.
int64_t mp3Kept(const Mp3Stream& stream);
// After the last piece: -1 with *frames the length of the track, the first frames of the pieces
// joined; 0 with error saying why the whole stream is refused.
int32_t mp3Finish(Mp3Stream& stream, int64_t* frames);
// Decodes the rest of an open stream into out, as decodeMp3 does the whole.
int32_t mp3DecodeRest(Mp3Stream& stream, KitPcm& out);
