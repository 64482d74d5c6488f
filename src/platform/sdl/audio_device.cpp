// The kit's audio device on SDL2: a float callback device, opened at the kit's format exactly.
#include <SDL.h>

#include <string>

#include "sound/kit_device.h"

namespace {

// Frames per callback: the game asks for 2,048 and gets them. Each callback is a wake-up of the
// device thread, and the wake-ups, not the mixing, are most of what the sound costs: 21 a second
// here, 43 at 1,024 frames. An effect starts within 46 ms at 44.1 kHz. A larger wish is held to
// this, so that effects stay prompt; a smaller one is honoured.
constexpr int32_t kMostFrames = 2048;
constexpr int32_t kLeastFrames = 64;

struct SdlAudio {
  SDL_AudioDeviceID device = 0;
  KitMixCallback mix = nullptr;
  void* user = nullptr;
  int32_t channels = 2;
  std::string error;
};

SdlAudio& audio() {
  static SdlAudio* a = new SdlAudio;
  return *a;
}

void SDLCALL fill(void*, Uint8* stream, int length) {
  SdlAudio& a = audio();
  const int32_t frames = length / static_cast<int32_t>(sizeof(float) * a.channels);
  a.mix(a.user, reinterpret_cast<float*>(stream), frames);
}

Uint16 deviceFrames(int32_t wish) {
  int32_t frames = kLeastFrames;
  while (frames * 2 <= wish && frames < kMostFrames) frames *= 2;
  return static_cast<Uint16>(frames);
}

int32_t failWith(const std::string& what) {
  audio().error = what + ": " + SDL_GetError();
  return 0;
}

int32_t sdlOpen(const KitDeviceSpec& wish, KitMixCallback mix, void* user, KitDeviceSpec* got) {
  SdlAudio& a = audio();
  if (a.device) {
    a.error = "the audio device is already open";
    return 0;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failWith("couldn't start SDL audio");
  std::string name;
  if (wish.device >= 0) {
    const int count = SDL_GetNumAudioDevices(0);
    const char* found = wish.device < count ? SDL_GetAudioDeviceName(wish.device, 0) : nullptr;
    if (!found) {
      a.error = "there is no audio output device " + std::to_string(wish.device) + " (" +
                std::to_string(count < 0 ? 0 : count) + " found)";
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
    name = found;
  }
  a.mix = mix;
  a.user = user;
  a.channels = wish.channels;
  SDL_AudioSpec want{};
  want.freq = wish.rate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(wish.channels);
  want.samples = deviceFrames(wish.framesPerBuffer);
  want.callback = fill;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware takes, the callback always gets
  // exactly this format.
  a.device = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
  if (!a.device) {
    const int32_t result = failWith("couldn't open the audio device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return result;
  }
  if (got) {
    *got = wish;
    got->framesPerBuffer = have.samples;
    got->buffers = 2;
  }
  SDL_PauseAudioDevice(a.device, 0);
  return -1;
}

void sdlClose() {
  SdlAudio& a = audio();
  if (!a.device) return;
  SDL_CloseAudioDevice(a.device);
  a.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void sdlLock() {
  if (audio().device) SDL_LockAudioDevice(audio().device);
}

void sdlUnlock() {
  if (audio().device) SDL_UnlockAudioDevice(audio().device);
}

const char* sdlLastError() {
  return audio().error.c_str();
}

}  // namespace

int32_t kitDeviceOpen(const KitDeviceSpec& wish, KitMixCallback mix, void* user,
                      KitDeviceSpec* got) {
  return sdlOpen(wish, mix, user, got);
}
void kitDeviceClose() {
  sdlClose();
}
void kitDeviceLock() {
  sdlLock();
}
void kitDeviceUnlock() {
  sdlUnlock();
}
const char* kitDeviceLastError() {
  return sdlLastError();
}
