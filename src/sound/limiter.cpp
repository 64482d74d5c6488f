#include "sound/limiter.h"

#include <algorithm>
#include <cmath>

namespace {

// Time constants: down 90 % of the way in about 1.2 ms, back up 63 % of it in 100 ms.
constexpr double kAttackSeconds = 0.0005;
constexpr double kReleaseSeconds = 0.1;
// The gain aims at the least wanted over the last 10 to 20 ms: longer than the gap between
// the peaks of the lowest bass, so the gain does not rise between them.
constexpr double kSpanSeconds = 0.01;
constexpr float kOneDbDown = 0.891251f;
constexpr float kThreeDbDown = 0.707946f;
// Closer to 1 than this, a recovering gain is 1: a quiet mix then passes bit for bit.
constexpr double kUnity = 1.0 - 1e-6;
const float kBelowCeiling = std::nextafter(kLimiterCeiling, 0.0f);

// Identity up to the threshold, then a tanh knee that meets it with slope 1 and approaches
// the ceiling without reaching it.
float underCeiling(float x) {
  const float a = std::fabs(x);
  if (a <= kLimiterThreshold) return x;
  constexpr float room = kLimiterCeiling - kLimiterThreshold;
  const float bent = kLimiterThreshold + room * std::tanh((a - kLimiterThreshold) / room);
  // In float a tanh close to 1 rounds to 1: keep clear of the ceiling itself.
  const float kept = std::min(bent, kBelowCeiling);
  return x < 0.0f ? -kept : kept;
}

// Whether every sample is a number no louder than the threshold.
bool underThreshold(const float* samples, int64_t n) {
  uint32_t loud = 0;
  for (int64_t i = 0; i < n; ++i) loud |= std::fabs(samples[i]) <= kLimiterThreshold ? 0u : 1u;
  return loud == 0;
}

}  // namespace

void limiterStart(KitLimiter& limiter, int32_t rate) {
  const double r = std::max(rate, 1);
  limiter.gain = 1.0;
  limiter.held = 1.0;
  limiter.spanLeast = 1.0;
  limiter.spanFrames = std::max<int32_t>(1, static_cast<int32_t>(std::lround(kSpanSeconds * r)));
  limiter.spanLeft = limiter.spanFrames;
  limiter.attack = std::exp(-1.0 / (kAttackSeconds * r));
  limiter.release = std::exp(-1.0 / (kReleaseSeconds * r));
  limiter.frames = 0;
  limiter.reduced = 0;
  limiter.down1dB = 0;
  limiter.down3dB = 0;
  limiter.leastGain = 1.0f;
}

void limitBlock(KitLimiter& limiter, float* out, int32_t frames, int32_t channels) {
  if (!out || frames <= 0) return;
  const int32_t width = channels == 1 ? 1 : 2;
  // In double: a float gain near 1 would move by less than its own precision and stall there.
  double gain = limiter.gain, held = limiter.held, spanLeast = limiter.spanLeast;
  int32_t spanLeft = limiter.spanLeft;
  int64_t reduced = 0, down1dB = 0, down3dB = 0;
  float least = limiter.leastGain.load(std::memory_order_relaxed);
  if (gain == 1.0 && held == 1.0 && spanLeast == 1.0 &&
      underThreshold(out, int64_t{frames} * width)) {
    // Nothing held from before and nothing to bring down: every frame would leave the gain at 1
    // and pass as it is. Only the span's count moves on.
    const int64_t span = limiter.spanFrames;
    limiter.spanLeft = static_cast<int32_t>(((spanLeft - 1 - frames) % span + span) % span + 1);
    limiter.frames.fetch_add(frames, std::memory_order_relaxed);
    return;
  }
  for (int32_t f = 0; f < frames; ++f) {
    float* frame = out + static_cast<int64_t>(f) * width;
    const float peak =
        width == 2 ? std::max(std::fabs(frame[0]), std::fabs(frame[1])) : std::fabs(frame[0]);
    const double want = peak > kLimiterThreshold ? double{kLimiterThreshold} / peak : 1.0;
    held = std::min(held, want);
    spanLeast = std::min(spanLeast, want);
    if (--spanLeft == 0) {
      // The span that ends becomes the earlier one: from now on the least of it and of the
      // new one so far is held.
      held = spanLeast;
      spanLeast = 1.0;
      spanLeft = limiter.spanFrames;
    }
    gain = held + (gain - held) * (held < gain ? limiter.attack : limiter.release);
    if (held == 1.0 && gain > kUnity) gain = 1.0;
    if (gain < 1.0) {
      const float g = static_cast<float>(gain);
      ++reduced;
      down1dB += g < kOneDbDown;
      down3dB += g < kThreeDbDown;
      least = std::min(least, g);
      for (int32_t c = 0; c < width; ++c) frame[c] *= g;
    }
    for (int32_t c = 0; c < width; ++c) frame[c] = underCeiling(frame[c]);
  }
  limiter.gain = gain;
  limiter.held = held;
  limiter.spanLeast = spanLeast;
  limiter.spanLeft = spanLeft;
  limiter.frames.fetch_add(frames, std::memory_order_relaxed);
  limiter.reduced.fetch_add(reduced, std::memory_order_relaxed);
  limiter.down1dB.fetch_add(down1dB, std::memory_order_relaxed);
  limiter.down3dB.fetch_add(down3dB, std::memory_order_relaxed);
  limiter.leastGain.store(least, std::memory_order_relaxed);
}

KitLimiterStats limiterStats(const KitLimiter& limiter) {
  KitLimiterStats s;
  s.frames = limiter.frames.load(std::memory_order_relaxed);
  s.reduced = limiter.reduced.load(std::memory_order_relaxed);
  s.down1dB = limiter.down1dB.load(std::memory_order_relaxed);
  s.down3dB = limiter.down3dB.load(std::memory_order_relaxed);
  s.leastGain = limiter.leastGain.load(std::memory_order_relaxed);
  return s;
}
