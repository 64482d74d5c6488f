#include "sound/resample.h"

#include <soxr.h>

#include <new>
#include <vector>

int64_t resampledFrames(int64_t frames, int32_t inRate, int32_t outRate) {
  if (frames <= 0 || inRate <= 0 || outRate <= 0) return 0;
  return (frames * outRate + inRate / 2) / inRate;
}

int32_t resample(const KitPcm& in, int32_t outRate, KitPcm& out) {
  const int32_t inRate = in.rate;
  if (inRate < kKitMinSourceRate || inRate > kKitMaxSourceRate || outRate < kKitMinSourceRate ||
      outRate > kKitMaxSourceRate) {
    out.error = "unsupported sample rate";
    return 0;
  }
  const int64_t inFrames = pcmFrames(in);
  const int64_t outFrames = resampledFrames(inFrames, inRate, outRate);
  if (outFrames > kKitMaxFrames) {
    out.error = "the sound is too long";
    return 0;
  }
  try {
    if (inRate == outRate) {
      out.samples = in.samples;
    } else if (outFrames == 0) {
      // Too short to make a frame: libsoxr would write through a null buffer.
      out.samples.clear();
    } else {
      std::vector<int16_t> result(static_cast<size_t>(outFrames) * 2);
      // Dither would make the same file load to different samples each time.
      const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
      soxr_io_spec_t quiet = io;
      quiet.flags |= SOXR_NO_DITHER;
      const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
      size_t done = 0;
      const soxr_error_t error =
          soxr_oneshot(inRate, outRate, 2, in.samples.data(), static_cast<size_t>(inFrames),
                       nullptr, result.data(), result.size() / 2, &done, &quiet, &quality, nullptr);
      if (error) {
        out.error = error;
        return 0;
      }
      // The converter's own rounding of the length may fall a frame short: that is silence.
      out.samples = std::move(result);
    }
  } catch (const std::bad_alloc&) {
    out.samples = {};
    out.error = "out of memory";
    return 0;
  }
  out.rate = outRate;
  out.error.clear();
  return -1;
}
