#pragma once
// Decoded sound as the kit keeps it: 16-bit stereo frames, interleaved left then right.

#include <cstdint>
#include <string>
#include <vector>

// Every wave is stored and mixed at this rate; other rates are converted when loaded.
constexpr int32_t kKitRate = 44100;
// The longest wave the kit accepts (20 minutes at kKitRate): a file may never make the kit
// allocate more than this, whatever its header claims.
constexpr int64_t kKitMaxFrames = int64_t{kKitRate} * 60 * 20;
// Rates a source may have.
constexpr int32_t kKitMinSourceRate = 1000;
constexpr int32_t kKitMaxSourceRate = 384000;

struct KitPcm {
  std::vector<int16_t> samples;  // 2 per frame
  int32_t rate = 0;              // frames per second
  std::string error;             // why decoding failed; empty on success
};

inline int64_t pcmFrames(const KitPcm& pcm) {
  return static_cast<int64_t>(pcm.samples.size() / 2);
}

// Rounds and saturates a sample scaled to [-1, 1].
inline int16_t pcmFromFloat(double value) {
  const double scaled = value * 32768.0;
  if (scaled != scaled) return 0;
  if (scaled <= -32768.0) return -32768;
  if (scaled >= 32767.0) return 32767;
  return static_cast<int16_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}
