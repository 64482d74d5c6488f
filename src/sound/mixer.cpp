#include "sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOne = 4294967296.0;  // 1.0 in 32.32 fixed point
constexpr uint64_t kFraction = 0xFFFFFFFFu;

void endVoice(KitVoice& voice) {
  voice.position = 0;
  if (voice.kept) {
    voice.state = kVoiceIdle;
  } else {
    voice.state = kVoiceFree;
    voice.wave = nullptr;
  }
}

// Adds one voice to out; false when it ended in this block.
bool mixVoice(KitVoice& voice, float* out, int32_t frames, int32_t channels, double rateRatio) {
  const KitWave* wave = voice.wave;
  if (!wave || !wave->samples) return false;
  // Growing first: once it reads 0, frames is final.
  const bool growing = wave->growing.load(std::memory_order_acquire) != 0;
  const int64_t length = wave->frames.load(std::memory_order_acquire);
  if (length <= 0) return growing;
  const int16_t* s = wave->samples;
  const uint64_t end = static_cast<uint64_t>(length) << 32;
  const uint64_t step =
      static_cast<uint64_t>(std::llround(mixSpeed(voice.speed) * rateRatio * kOne));
  const float volume = mixVolume(voice.volume) / 32768.0f;
  const float pan = mixPan(voice.pan);
  const float gainLeft = volume * (pan > 0.0f ? 1.0f - pan : 1.0f);
  const float gainRight = volume * (pan < 0.0f ? 1.0f + pan : 1.0f);

  uint64_t position = voice.position;
  int32_t f = 0;
  // At the wave's own rate from a whole frame, as music and effects play, each output frame is
  // the next frame of the wave up to its end: a plain run the compiler vectorises.
  if (step == uint64_t{1} << 32 && (position & kFraction) == 0 && channels == 2 && position < end) {
    const int64_t at = static_cast<int64_t>(position >> 32);
    const auto run = static_cast<int32_t>(std::min<int64_t>(frames, length - at));
    const int16_t* from = s + at * 2;
    const float gains[2] = {gainLeft, gainRight};
    for (int64_t i = 0; i < int64_t{run} * 2; ++i) out[i] += from[i] * gains[i & 1];
    f = run;
    position += static_cast<uint64_t>(run) << 32;
  }
  for (; f < frames; ++f) {
    if (position >= end) {
      if (growing) break;
      if (voice.loopsLeft == 0) {
        position %= end;
      } else {
        while (position >= end && voice.loopsLeft > 1) {
          --voice.loopsLeft;
          position -= end;
        }
        if (position >= end) return false;
      }
    }
    const int64_t at = static_cast<int64_t>(position >> 32);
    float left = s[at * 2];
    float right = s[at * 2 + 1];
    if (const uint64_t frac = position & kFraction) {
      // Past the last frame lies the first again while the voice repeats, else silence; the
      // frame that follows in a growing wave is awaited.
      float nextLeft = 0.0f, nextRight = 0.0f;
      if (at + 1 < length) {
        nextLeft = s[at * 2 + 2];
        nextRight = s[at * 2 + 3];
      } else if (growing) {
        break;
      } else if (voice.loopsLeft != 1) {
        nextLeft = s[0];
        nextRight = s[1];
      }
      const float t = static_cast<float>(static_cast<double>(frac) / kOne);
      left += (nextLeft - left) * t;
      right += (nextRight - right) * t;
    }
    if (channels == 2) {
      out[f * 2] += left * gainLeft;
      out[f * 2 + 1] += right * gainRight;
    } else {
      out[f] += (left * gainLeft + right * gainRight) * 0.5f;
    }
    position += step;
  }
  voice.position = position;
  // A voice that just reached its end is finished now rather than one block late.
  if (position >= end && voice.loopsLeft == 1 && !growing) return false;
  return true;
}

}  // namespace

float mixSpeed(float speed) {
  if (std::isnan(speed)) return 1.0f;
  return std::clamp(speed, 1.0f / 16.0f, 16.0f);
}

float mixVolume(float volume) {
  if (std::isnan(volume)) return 0.0f;
  return std::clamp(volume, 0.0f, 16.0f);
}

float mixPan(float pan) {
  if (std::isnan(pan)) return 0.0f;
  return std::clamp(pan, -1.0f, 1.0f);
}

void mixBlock(KitVoice* voices, int32_t count, float* out, int32_t frames, int32_t channels,
              double rateRatio) {
  if (!out || frames <= 0) return;
  const int32_t width = channels == 1 ? 1 : 2;
  std::fill(out, out + static_cast<int64_t>(frames) * width, 0.0f);
  for (int32_t i = 0; i < count; ++i) {
    KitVoice& voice = voices[i];
    if (voice.state != kVoicePlaying) continue;
    if (!mixVoice(voice, out, frames, width, rateRatio)) endVoice(voice);
  }
}
