#include "sound/resample.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Zero crossings on each side of the kernel, the pass band as a share of the lower Nyquist
// frequency and the window's shape: together about 80 dB of stop band.
constexpr int32_t kZeroCrossings = 24;
constexpr double kPassBand = 0.945;
constexpr double kKaiserBeta = 8.0;
// Kernel table points per zero crossing; the kernel between them is interpolated.
constexpr int32_t kTableSteps = 256;

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
    const double half = x / (2.0 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

// The windowed sinc from 0 to kZeroCrossings zero crossings, with one guard point.
const std::vector<float>& kernelTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(kZeroCrossings * kTableSteps + 2, 0.0f);
    const double norm = besselI0(kKaiserBeta);
    for (int32_t i = 0; i <= kZeroCrossings * kTableSteps; ++i) {
      const double s = static_cast<double>(i) / kTableSteps;
      const double u = s / kZeroCrossings;
      const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * s) / (std::numbers::pi * s);
      t[i] = static_cast<float>(sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / norm);
    }
    return t;
  }();
  return table;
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
  if (inRate == outRate) {
    out.samples = in.samples;
    out.rate = outRate;
    out.error.clear();
    return -1;
  }

  const std::vector<float>& table = kernelTable();
  // Going down in rate, the cut-off follows the new Nyquist frequency and the kernel widens.
  const double cutoff =
      kPassBand * (outRate < inRate ? static_cast<double>(outRate) / inRate : 1.0);
  const double reach = kZeroCrossings / cutoff;  // half width in source frames
  const double tableScale = cutoff * kTableSteps;
  const int16_t* src = in.samples.data();

  std::vector<int16_t> result(static_cast<size_t>(outFrames) * 2);
  for (int64_t j = 0; j < outFrames; ++j) {
    // Source position j * inRate / outRate, kept exact as a whole part and a fraction.
    const int64_t numerator = j * inRate;
    const int64_t whole = numerator / outRate;
    const double frac = static_cast<double>(numerator % outRate) / outRate;
    int64_t first = whole - static_cast<int64_t>(std::floor(reach - frac));
    int64_t last = whole + static_cast<int64_t>(std::floor(reach + frac));
    if (first < 0) first = 0;
    if (last > inFrames - 1) last = inFrames - 1;
    double left = 0.0, right = 0.0;
    for (int64_t i = first; i <= last; ++i) {
      const double at = std::fabs(static_cast<double>(whole - i) + frac) * tableScale;
      const int32_t k = static_cast<int32_t>(at);
      if (k >= kZeroCrossings * kTableSteps) continue;
      const double f = at - k;
      const double w = table[k] + (table[k + 1] - table[k]) * f;
      left += w * src[i * 2];
      right += w * src[i * 2 + 1];
    }
    result[j * 2] = pcmFromFloat(left * cutoff / 32768.0);
    result[j * 2 + 1] = pcmFromFloat(right * cutoff / 32768.0);
  }
  out.samples = std::move(result);
  out.rate = outRate;
  out.error.clear();
  return -1;
}
