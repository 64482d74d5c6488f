#pragma once
// The kit's way to an audio device. Each program links exactly one plug-in that defines
// kitDevicePlugin(): the game links the SDL2 one (platform/sdl/audio_device.cpp), the unit tests
// a scripted one.

#include <cstdint>

// Fills out with frames frames of interleaved float samples, channels per frame.
using KitMixCallback = void (*)(void* user, float* out, int32_t frames);

struct KitDeviceSpec {
  int32_t rate = 0;
  int32_t channels = 0;
  int32_t buffers = 0;          // how many buffers of the size below the caller would queue
  int32_t framesPerBuffer = 0;  // the caller's latency wish; a device may choose fewer
  int32_t device = -1;          // index of the output device; -1 for the default one
};

struct KitDevice {
  // Opens the output in float at wish.rate and wish.channels exactly (the plug-in converts if
  // the hardware differs) and starts calling mix. got receives what was opened. 0 on failure,
  // with lastError saying why.
  int32_t (*open)(const KitDeviceSpec& wish, KitMixCallback mix, void* user, KitDeviceSpec* got);
  // Stops the callbacks and closes the output; once it returns, mix is not called again.
  void (*close)();
  // Holds off the mix callback between lock and unlock.
  void (*lock)();
  void (*unlock)();
  const char* (*lastError)();
};

const KitDevice& kitDevicePlugin();
