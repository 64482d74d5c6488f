// The SDL2 platform's start and exit, clock, sleep and random numbers.
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/load_pulse.h"
#include "gfx/prng.h"
#include "gfx/seam_tap.h"
#include "platform/sdl/quit_watch.h"
#include "platform/sdl/state.h"

namespace {

Prng& prng() {
  static Prng p;
  return p;
}

// The device's clock. Starts at 1 s, so that no reading is ever 0.
double steadySeconds() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return 1.0 + std::chrono::duration<double>(Clock::now() - start).count();
}

// SDL falls back to drivers that show nothing when there is no display; a game there would run
// unseen until killed. Those drivers count only when asked for by name.
bool onlyHeadlessVideo() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                    SDL_strcmp(driver, "evdev") == 0);
}

}  // namespace

sdlplat::Video& sdlplat::video() {
  static Video v;
  return v;
}

using namespace sdlplat;

int32_t platInit(int, char**) {
  Video& v = video();
  prngSeed(prng(), 1.0);
  steadySeconds();  // starts the clock
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video failed to start: %s\n", SDL_GetError());
    return 0;
  }
  if (onlyHeadlessVideo()) {
    std::fprintf(stderr, "maruk: no display to open a window on (SDL found only its %s driver)\n",
                 SDL_GetCurrentVideoDriver());
    SDL_Quit();
    return 0;
  }
  v.on = true;
  // Every event read would scan for new pads; input.cpp reads them at its own pace.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  quitWatchStart();
  setLoadPulse(pulseDuringLoad);
  return -1;
}

void platExit() {
  Video& v = video();
  destroyWindow();
  closePads();
  closeBeep();
  if (v.on) SDL_Quit();
  v.on = false;
#ifdef __EMSCRIPTEN__
  webGameEnded();
#endif
}

double platTimer() {
  return tapTimer(steadySeconds());
}

namespace {
// The longest sleep with no event read: longer ones read input as it comes.
constexpr int32_t kPlainSleepMs = 20;
}  // namespace

void platSleep(int32_t milliseconds) {
#ifdef __EMSCRIPTEN__
  webSleep(milliseconds);
  pumpEvents();
  return;
#endif
  // The device's clock: a replay's stands still within a frame.
  const double deadline = steadySeconds() + (milliseconds > 0 ? milliseconds : 0) / 1000.0;
  // A frame's pause is slept in one piece: the events that come meanwhile wait for the next
  // frame's first read (pumpIfStale), as they would wait for its key polls anyway, and the
  // process wakes once, not twice.
  if (milliseconds <= kPlainSleepMs) {
    const double left = deadline - steadySeconds();
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    return;
  }
  pumpEvents();
  while (true) {
    const double left = deadline - steadySeconds();
    if (left <= 0) break;
    if (video().on && left >= 0.002) {
      // Input keeps arriving and is read as it comes, but nothing ends the sleep early. A wait
      // that ends without an event leaves nothing to read.
      if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left * 1000) - 1)) pumpEvents();
    } else {
      std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
  }
}

double platRandom() {
  return prngNext(prng());
}

void platRandoms(double* out, int64_t count) {
  prngFill(prng(), out, count);
}

void platSeedRandom(double seed) {
  prngSeed(prng(), seed);
}

void platRandomState(uint64_t state[4]) {
  for (int i = 0; i < 4; ++i) state[i] = prng().state[i];
}
