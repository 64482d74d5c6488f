#pragma once
// RIFF/WAVE decoding from memory with libsndfile: every encoding it reads in a WAV container
// (integer and float PCM of every width, IMA and MS ADPCM, mu-law, A-law, GSM 6.10, ...). Mono
// is put on both channels; more than two channels are mixed down to stereo.

#include <cstddef>
#include <cstdint>

#include "sound/pcm.h"

// -1 with out holding the frames at the file's own rate; 0 with out.error saying why (the
// library's reason when it refuses the file). The length is checked from the header, before
// anything is decoded.
int32_t decodeWav(const uint8_t* data, size_t size, KitPcm& out);
