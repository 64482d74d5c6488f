#pragma once
// Whole-file MP3 decoding from memory with libmad.
//
// ID3v2 tags in front and ID3v1 and APE tags behind are skipped, damaged frames are recovered
// from, and the encoder's delay and padding noted in a LAME tag are cut off, so a track decodes
// to exactly the length that was encoded and loops without a gap. Mono is put on both channels.

#include <cstddef>
#include <cstdint>

#include "sound/pcm.h"

// -1 with out holding the frames at the stream's own rate; 0 with out.error saying why: no MPEG
// audio, a change of sample rate, a stream cut shorter than its tag says, or too long a track.
int32_t decodeMp3(const uint8_t* data, size_t size, KitPcm& out);
