#pragma once
// The sound kit: a small software mixer with WAV and MP3 loading.
//
// Waves hold decoded samples; voices ("sounds") play waves. Handles are int32: 0 or more when
// valid, -1 for none. Results are non-zero on success and 0 on failure. Speed, volume and pan are
// 32-bit floats. The kit reaches the audio device through its seam (kit_device.h).

#include <cstdint>

#include "sound/limiter.h"

// Opens the output at rate Hz with the given channels (1 or 2); buffers and framesPerBuffer are
// the caller's latency wish, which the device may undercut to keep effects prompt; device -1 is
// the default device. 0 when no output could be opened.
int32_t kitStart(int32_t rate, int32_t channels, int32_t buffers, int32_t framesPerBuffer,
                 int32_t device);
// Frames in each block the running output takes from the mix (what the device made of the
// wish): an effect starts at most this long after it is played. 0 when not running.
int32_t kitFramesPerBuffer();
// Why the last start (or load) failed.
const char* kitLastError();
// What the limiter at the end of the mix has done since the last start.
KitLimiterStats kitLimiterStats();
// Ends all output.
void kitStop();
// Releases every wave and voice.
void kitExit();

// Loaders may run with or without a started output. Every wave is kept as 16-bit stereo at
// 44100 Hz, converted from the file's own rate.
int32_t kitLoadWav(const char* fileName, int32_t* wave);
// Decodes the whole track into one wave. A track at 44100 Hz may still be decoding when this
// returns: its wave grows while it plays, and a voice that gets to the end of what is decoded
// waits there. scratch names a scratch file; empty lets the kit pick (this kit needs none).
int32_t kitLoadMp3(const char* fileName, int32_t* wave, const char* scratch);
int32_t kitDestroyWave(int32_t wave);
// Frames of the wave at 44100 Hz that may be played now; -1 when there is no such wave.
int64_t kitWaveFrames(int32_t wave);
// Waits until the wave is whole; 0 when there is no such wave.
int32_t kitFinishWave(int32_t wave);

// Plays a wave on a free voice. loops below 1 repeat until the voice is destroyed. sound may be
// null when the caller keeps no handle (the voice then frees itself when it ends). When every
// voice is busy, the oldest one-shot voice that nobody holds is taken over.
int32_t kitPlayWave(int32_t wave, int32_t loops, float speed, float volume, float pan,
                    int32_t* sound);
// A voice on the wave that does not play yet. A voice with a handle stays until it is
// destroyed (or its wave is); at its end it only stops.
int32_t kitCreateSound(int32_t wave, int32_t* sound);
int32_t kitPlaySound(int32_t sound, int32_t loops);
// Takes effect in the next mixed block.
int32_t kitSetSoundVolume(int32_t sound, float volume);
int32_t kitDestroySound(int32_t sound);
