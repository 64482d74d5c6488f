#pragma once
// The sound kit's seam to an audio device, called by the kit only (sound/kit.cpp).
//
// Like the platform (gfx/platform.h), it is a set of free functions that each program gets from
// exactly one backend library at link time: the game links the SDL2 device (maruk_sdl), the
// tests, tools, benchmarks and fuzz targets the scripted one (maruk_audio_script). No program
// ever changes its device while it runs, so a table of function pointers would only add a way to
// call a device that is not there; with free functions, a program without a device does not
// link.
//
// Threads: kitDeviceOpen, kitDeviceClose and kitDeviceLastError are called on the kit's thread.
// The mix callback runs on the device's own thread (or, scripted, inside the test's pull), never
// between kitDeviceLock and kitDeviceUnlock.

#include <cstdint>

// Fills out with frames frames of interleaved float samples, channels per frame. The device
// owns out; the callback must not keep it.
using KitMixCallback = void (*)(void* user, float* out, int32_t frames);

struct KitDeviceSpec {
  int32_t rate = 0;
  int32_t channels = 0;
  int32_t buffers = 0;          // how many buffers of the size below the caller would queue
  int32_t framesPerBuffer = 0;  // the caller's latency wish; a device may choose fewer
  int32_t device = -1;          // index of the output device; -1 for the default one
};

// Opens the output in float at wish.rate and wish.channels exactly (the device converts if the
// hardware differs) and starts calling mix with user. got, when given, receives what was opened.
// -1 on success; 0 on failure, with kitDeviceLastError saying why. The kit opens it only while
// closed.
int32_t kitDeviceOpen(const KitDeviceSpec& wish, KitMixCallback mix, void* user,
                      KitDeviceSpec* got);
// Stops the callbacks and closes the output; once it returns, mix is not called again. Closing
// a closed device does nothing.
void kitDeviceClose();
// Holds off the mix callback from lock to unlock; the kit locks around every change to what the
// callback reads.
void kitDeviceLock();
void kitDeviceUnlock();
// Why the last open failed; owned by the device, good until the next open.
const char* kitDeviceLastError();
