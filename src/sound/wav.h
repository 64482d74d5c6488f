#pragma once
// RIFF/WAVE decoding from memory: integer PCM of 8, 16, 24 or 32 bits and float of 32 or 64
// bits, plain or WAVE_FORMAT_EXTENSIBLE, mono or stereo. Mono is put on both channels; more
// channels are refused.

#include <cstddef>
#include <cstdint>

#include "sound/pcm.h"

// -1 with out holding the frames at the file's own rate; 0 with out.error saying why.
int32_t decodeWav(const uint8_t* data, size_t size, KitPcm& out);
