#include "sound/resample.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

// Zero crossings on each side of the kernel, the pass band as a share of the lower Nyquist
// frequency and the window's shape: together about 80 dB of stop band.
constexpr int32_t kZeroCrossings = 24;
constexpr double kPassBand = 0.945;
constexpr double kKaiserBeta = 8.0;
// Rate pairs with at most this many distinct source phases get exact per-phase weights (every
// common rate does); others interpolate a finely sampled kernel.
constexpr int64_t kMostPhases = 4096;
constexpr int32_t kTableSteps = 512;

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
    const double half = x / (2.0 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

// The Kaiser-windowed sinc, s in zero crossings from its centre.
double kernel(double s) {
  s = std::fabs(s);
  if (s >= kZeroCrossings) return 0.0;
  const double u = s / kZeroCrossings;
  const double sinc = s == 0.0 ? 1.0 : std::sin(std::numbers::pi * s) / (std::numbers::pi * s);
  return sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / besselI0(kKaiserBeta);
}

// The kernel from 0 to kZeroCrossings, kTableSteps points per crossing, with one guard point.
const std::vector<float>& kernelTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(kZeroCrossings * kTableSteps + 2, 0.0f);
    for (int32_t i = 0; i <= kZeroCrossings * kTableSteps; ++i) {
      t[i] = static_cast<float>(kernel(static_cast<double>(i) / kTableSteps));
    }
    return t;
  }();
  return table;
}

// One channel as floats with half frames of silence before and after it.
std::vector<float> paddedChannel(const KitPcm& in, int32_t channel, int64_t half) {
  const int64_t frames = pcmFrames(in);
  std::vector<float> out(static_cast<size_t>(frames + 2 * half + 1), 0.0f);
  for (int64_t i = 0; i < frames; ++i) out[half + i] = in.samples[i * 2 + channel];
  return out;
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

  // Going down in rate, the cut-off follows the new Nyquist frequency and the kernel widens.
  const double cutoff =
      kPassBand * (outRate < inRate ? static_cast<double>(outRate) / inRate : 1.0);
  const double reach = kZeroCrossings / cutoff;  // half width in source frames
  const int64_t half = static_cast<int64_t>(reach) + 1;
  const int64_t taps = 2 * half + 1;
  // Output frame j sits at source frame j * inRate / outRate = (j * up) / down exactly: its
  // whole part and one of down phases.
  const int64_t common = std::gcd(inRate, outRate);
  const int64_t up = inRate / common;
  const int64_t down = outRate / common;
  const std::vector<float> left = paddedChannel(in, 0, half);
  const std::vector<float> right = paddedChannel(in, 1, half);

  std::vector<float> phases;
  if (down <= kMostPhases) {
    phases.resize(static_cast<size_t>(down * taps));
    for (int64_t p = 0; p < down; ++p) {
      const double frac = static_cast<double>(p) / down;
      for (int64_t k = 0; k < taps; ++k) {
        phases[p * taps + k] = static_cast<float>(cutoff * kernel((frac + half - k) * cutoff));
      }
    }
  }
  const std::vector<float>& table = kernelTable();
  std::vector<float> weights(static_cast<size_t>(taps));

  std::vector<int16_t> result(static_cast<size_t>(outFrames) * 2);
  for (int64_t j = 0; j < outFrames; ++j) {
    const int64_t whole = j * up / down;
    const int64_t phase = j * up % down;
    const float* w = nullptr;
    if (!phases.empty()) {
      w = &phases[phase * taps];
    } else {
      const double frac = static_cast<double>(phase) / down;
      for (int64_t k = 0; k < taps; ++k) {
        const double at = std::fabs((frac + half - k) * cutoff) * kTableSteps;
        const int64_t i = static_cast<int64_t>(at);
        weights[k] =
            i >= kZeroCrossings * kTableSteps
                ? 0.0f
                : static_cast<float>(cutoff * (table[i] + (table[i + 1] - table[i]) * (at - i)));
      }
      w = weights.data();
    }
    // Taps start half frames before the source position, which the padding makes frame whole.
    const float* l = &left[whole];
    const float* r = &right[whole];
    float sumLeft = 0.0f, sumRight = 0.0f;
    for (int64_t k = 0; k < taps; ++k) {
      sumLeft += w[k] * l[k];
      sumRight += w[k] * r[k];
    }
    result[j * 2] = pcmFromFloat(sumLeft / 32768.0);
    result[j * 2 + 1] = pcmFromFloat(sumRight / 32768.0);
  }
  out.samples = std::move(result);
  out.rate = outRate;
  out.error.clear();
  return -1;
}
