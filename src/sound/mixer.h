#pragma once
// The kit's mix: a pure function over the voice table that fills one block of output. The audio
// callback runs it under the device lock; nothing in it allocates.

#include <atomic>
#include <cstdint>

// Decoded samples a voice plays: stereo frames at kKitRate, interleaved.
struct KitWave {
  const int16_t* samples = nullptr;
  // Frames that may be played. The mix reads it afresh in every block, so a wave that is still
  // being filled can grow while it plays (into room reserved beforehand: samples must not move
  // while a voice plays it). Another thread may store it.
  std::atomic<int64_t> frames = 0;
  // -1 while more frames are to come: a voice that reaches the end waits there in silence
  // rather than ending or starting over. Stored after the last frames.
  std::atomic<int32_t> growing = 0;
};

enum KitVoiceState : int32_t {
  kVoiceFree = 0,
  kVoiceIdle = 1,  // bound to a wave, not playing
  kVoicePlaying = 2,
};

struct KitVoice {
  int32_t state = kVoiceFree;
  // -1 while a caller holds the voice's handle: at its end it goes idle. Otherwise it frees
  // itself at its end.
  int32_t kept = 0;
  const KitWave* wave = nullptr;
  uint64_t position = 0;  // frames into the wave, 32.32 fixed point
  int32_t loopsLeft = 0;  // plays left, the current one included; 0: repeats forever
  float speed = 1.0f;     // these three are read once per block
  float volume = 1.0f;
  float pan = 0.0f;
  uint64_t started = 0;  // when it started, in the kit's count of starts
};

// Sensible ranges: speed from 1/16 to 16 (1 for NaN), volume from 0 to 16 (0 for NaN), pan from
// -1 (left) to 1 (right) (0 for NaN).
float mixSpeed(float speed);
float mixVolume(float volume);
float mixPan(float pan);

// Replaces out (frames x channels floats; channels 1 or 2) with the sum of every playing voice,
// which may pass full scale (the kit's limiter brings it under), and moves the voices on. rateRatio
// is kKitRate over the output rate. A voice that ends goes idle when kept, else it is freed.
void mixBlock(KitVoice* voices, int32_t count, float* out, int32_t frames, int32_t channels,
              double rateRatio);
