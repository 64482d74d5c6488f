#pragma once
// Sample-rate conversion of stereo 16-bit frames with libsoxr at its high-quality setting, a
// block at a time straight into the result.

#include <cstdint>

#include "sound/pcm.h"

// frames at inRate last this many frames at outRate (rounded to the nearest frame).
int64_t resampledFrames(int64_t frames, int32_t inRate, int32_t outRate);

// -1 with out at outRate and resampledFrames long; 0 with out.error saying why. Beyond both
// ends of the clip lies silence.
int32_t resample(const KitPcm& in, int32_t outRate, KitPcm& out);
