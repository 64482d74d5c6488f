#pragma once
// The last step of the kit's mix: keeps every output sample under full scale. When the sum of
// the voices gets loud the gain comes down within about a millisecond, stays down while loud
// peaks keep coming (10 to 20 ms after the last) and recovers with a 100 ms time constant;
// whatever a peak outruns the gain by is bent smoothly under the ceiling rather than cut off.
// Below the threshold, with the gain recovered, samples pass through exactly. Nothing in it
// allocates: it runs in the audio callback.

#include <atomic>
#include <cstdint>

// Where the gain aims the peaks: -1 dBFS.
constexpr float kLimiterThreshold = 0.891251f;
// No sample reaches it: -0.2 dBFS.
constexpr float kLimiterCeiling = 0.977237f;

struct KitLimiterStats {
  int64_t frames = 0;
  int64_t reduced = 0;  // frames played at a gain below 1 (its recovery included)
  int64_t down1dB = 0;  // more than 1 dB down
  int64_t down3dB = 0;  // more than 3 dB down
  float leastGain = 1.0f;
};

struct KitLimiter {
  double gain = 1.0;
  double held = 1.0;       // the least gain wanted in this span and the one before it
  double spanLeast = 1.0;  // in this span so far
  int32_t spanLeft = 0;
  int32_t spanFrames = 0;
  double attack = 0.0;   // per-frame smoothing towards a lower gain
  double release = 0.0;  // and towards a higher one
  // What it did, written once a block; another thread may read it.
  std::atomic<int64_t> frames = 0;
  std::atomic<int64_t> reduced = 0;
  std::atomic<int64_t> down1dB = 0;
  std::atomic<int64_t> down3dB = 0;
  std::atomic<float> leastGain = 1.0f;
};

// Sets the time constants for the output rate and starts at unit gain with empty counts.
void limiterStart(KitLimiter& limiter, int32_t rate);
// Brings frames x channels interleaved samples (channels 1 or 2; the two channels share one
// gain) under the ceiling, in place.
void limitBlock(KitLimiter& limiter, float* out, int32_t frames, int32_t channels);
KitLimiterStats limiterStats(const KitLimiter& limiter);
