#include "sound/resample.h"

#include <soxr.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// Input frames handed to the converter at a time: its buffers hold what one block makes, never
// the whole sound again (in float, at the new rate).
constexpr size_t kBlockFrames = 4096;

struct DeleteConverter {
  void operator()(soxr_t converter) const { soxr_delete(converter); }
};

// Fills result (as long as the converted sound) block by block; null, or why it failed.
const char* convert(const KitPcm& in, int32_t outRate, std::vector<int16_t>& result) {
  // Dither would make the same file load to different samples each time.
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  std::unique_ptr<soxr, DeleteConverter> converter(
      soxr_create(in.rate, outRate, 2, &error, &io, &quality, &runtime));
  if (!converter) return error ? error : "out of memory";
  const size_t inFrames = in.samples.size() / 2, outFrames = result.size() / 2;
  size_t inAt = 0, outAt = 0;
  while (outAt < outFrames) {
    // Past the input's end the converter is flushed: what it still holds comes out.
    const bool flushing = inAt == inFrames;
    const size_t give = std::min(kBlockFrames, inFrames - inAt);
    size_t used = 0, made = 0;
    error = soxr_process(converter.get(), flushing ? nullptr : in.samples.data() + inAt * 2, give,
                         &used, result.data() + outAt * 2, outFrames - outAt, &made);
    if (error) return error;
    inAt += used;
    outAt += made;
    if (made == 0 && (flushing || used == 0)) break;
  }
  return nullptr;
}

}  // namespace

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
      if (const char* why = convert(in, outRate, result)) {
        out.error = why;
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
