// The SDL2 platform's beep: a short tone on a small device of its own, so it never disturbs the
// game's mix.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/sdl/state.h"

namespace {

constexpr int kBeepRate = 22050;
constexpr int kBeepSamples = kBeepRate / 8;  // 125 ms

struct Beep {
  SDL_AudioDeviceID device = 0;
  bool tried = false;
};

Beep& beepState() {
  static Beep b;
  return b;
}

// Opened on the first beep, not at start: most runs never beep.
void openDevice(Beep& b) {
  b.tried = true;
  // The disk driver writes every device to the one file that holds the game's mix.
  const char* driver = SDL_getenv("SDL_AUDIODRIVER");
  if (driver && SDL_strcasecmp(driver, "disk") == 0) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kBeepRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  b.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!b.device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(b.device, 0);
}

}  // namespace

void sdlplat::closeBeep() {
  Beep& b = beepState();
  if (b.device) SDL_CloseAudioDevice(b.device);
  b.device = 0;
}

void platBeep() {
  Beep& b = beepState();
  if (!b.tried) openDevice(b);
  if (!b.device) return;
  // A burst of beeps rings once, not for seconds.
  if (SDL_GetQueuedAudioSize(b.device) > kBeepSamples * sizeof(Sint16)) return;
  static const std::vector<Sint16> tone = [] {
    std::vector<Sint16> t(kBeepSamples);
    for (int i = 0; i < kBeepSamples; ++i) {
      const double fade = std::min(1.0, (kBeepSamples - i) / 400.0);  // no click at the end
      t[i] =
          static_cast<Sint16>(6000 * fade * std::sin(2 * std::numbers::pi * 880.0 * i / kBeepRate));
    }
    return t;
  }();
  SDL_QueueAudio(b.device, tone.data(), static_cast<Uint32>(tone.size() * sizeof(Sint16)));
}
