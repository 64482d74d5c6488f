// The platform on SDL2: a software framebuffer shown through a streaming texture, keyboard and
// game controllers read as PC scan codes, the mouse mapped back onto the picture.
//
// The picture keeps the size the game opened; the window around it may be resized, maximised or
// made fullscreen (F11), and the picture is then enlarged by the largest whole factor that fits,
// centred on black.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "base/load_pulse.h"
#include "gfx/platform.h"
#include "gfx/prng.h"
#include "gfx/quit_watch_sdl.h"

namespace {

// --- scan codes ---------------------------------------------------------------------------------

constexpr int kScanCodes = 128;
constexpr int32_t kAltCode = 56, kF4Code = 62;

// PC set-1 make codes by SDL scan code. Extended keys (E0 prefix) share the code of the key they
// were added beside: both Ctrls 29, both Alts 56, the arrows 72/75/77/80, keypad Enter 28.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> buildSetOne() {
  std::array<uint8_t, SDL_NUM_SCANCODES> m{};
  auto run = [&m](int firstSdl, int lastSdl, int firstCode) {
    for (int s = firstSdl; s <= lastSdl; ++s) m[s] = static_cast<uint8_t>(firstCode + s - firstSdl);
  };
  const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) m[SDL_SCANCODE_A + i] = letters[i];
  run(SDL_SCANCODE_1, SDL_SCANCODE_0, 2);  // 1..9, 0 are 2..11
  m[SDL_SCANCODE_RETURN] = 28;
  m[SDL_SCANCODE_ESCAPE] = 1;
  m[SDL_SCANCODE_BACKSPACE] = 14;
  m[SDL_SCANCODE_TAB] = 15;
  m[SDL_SCANCODE_SPACE] = 57;
  m[SDL_SCANCODE_MINUS] = 12;
  m[SDL_SCANCODE_EQUALS] = 13;
  m[SDL_SCANCODE_LEFTBRACKET] = 26;
  m[SDL_SCANCODE_RIGHTBRACKET] = 27;
  m[SDL_SCANCODE_BACKSLASH] = 43;
  m[SDL_SCANCODE_NONUSHASH] = 43;  // the same key position on ISO boards
  m[SDL_SCANCODE_SEMICOLON] = 39;
  m[SDL_SCANCODE_APOSTROPHE] = 40;
  m[SDL_SCANCODE_GRAVE] = 41;
  m[SDL_SCANCODE_COMMA] = 51;
  m[SDL_SCANCODE_PERIOD] = 52;
  m[SDL_SCANCODE_SLASH] = 53;
  m[SDL_SCANCODE_CAPSLOCK] = 58;
  run(SDL_SCANCODE_F1, SDL_SCANCODE_F10, 59);
  m[SDL_SCANCODE_F11] = 87;
  m[SDL_SCANCODE_F12] = 88;
  m[SDL_SCANCODE_PRINTSCREEN] = 55;  // E0 37
  m[SDL_SCANCODE_SCROLLLOCK] = 70;
  m[SDL_SCANCODE_PAUSE] = 69;  // E1 1D 45: ends in the Num Lock code
  m[SDL_SCANCODE_INSERT] = 82;
  m[SDL_SCANCODE_HOME] = 71;
  m[SDL_SCANCODE_PAGEUP] = 73;
  m[SDL_SCANCODE_DELETE] = 83;
  m[SDL_SCANCODE_END] = 79;
  m[SDL_SCANCODE_PAGEDOWN] = 81;
  m[SDL_SCANCODE_RIGHT] = 77;
  m[SDL_SCANCODE_LEFT] = 75;
  m[SDL_SCANCODE_DOWN] = 80;
  m[SDL_SCANCODE_UP] = 72;
  m[SDL_SCANCODE_NUMLOCKCLEAR] = 69;
  m[SDL_SCANCODE_KP_DIVIDE] = 53;
  m[SDL_SCANCODE_KP_MULTIPLY] = 55;
  m[SDL_SCANCODE_KP_MINUS] = 74;
  m[SDL_SCANCODE_KP_PLUS] = 78;
  m[SDL_SCANCODE_KP_ENTER] = 28;
  m[SDL_SCANCODE_KP_1] = 79;
  m[SDL_SCANCODE_KP_2] = 80;
  m[SDL_SCANCODE_KP_3] = 81;
  m[SDL_SCANCODE_KP_4] = 75;
  m[SDL_SCANCODE_KP_5] = 76;
  m[SDL_SCANCODE_KP_6] = 77;
  m[SDL_SCANCODE_KP_7] = 71;
  m[SDL_SCANCODE_KP_8] = 72;
  m[SDL_SCANCODE_KP_9] = 73;
  m[SDL_SCANCODE_KP_0] = 82;
  m[SDL_SCANCODE_KP_PERIOD] = 83;
  m[SDL_SCANCODE_NONUSBACKSLASH] = 86;
  m[SDL_SCANCODE_APPLICATION] = 93;  // E0 5D
  m[SDL_SCANCODE_KP_EQUALS] = 89;
  run(SDL_SCANCODE_F13, SDL_SCANCODE_F23, 100);  // 0x64..0x6E
  m[SDL_SCANCODE_F24] = 118;
  m[SDL_SCANCODE_INTERNATIONAL1] = 115;  // Ro
  m[SDL_SCANCODE_INTERNATIONAL2] = 112;  // Katakana / Hiragana
  m[SDL_SCANCODE_INTERNATIONAL3] = 125;  // Yen
  m[SDL_SCANCODE_INTERNATIONAL4] = 121;  // Henkan
  m[SDL_SCANCODE_INTERNATIONAL5] = 123;  // Muhenkan
  m[SDL_SCANCODE_LCTRL] = 29;
  m[SDL_SCANCODE_LSHIFT] = 42;
  m[SDL_SCANCODE_LALT] = 56;
  m[SDL_SCANCODE_LGUI] = 91;  // E0 5B
  m[SDL_SCANCODE_RCTRL] = 29;
  m[SDL_SCANCODE_RSHIFT] = 54;
  m[SDL_SCANCODE_RALT] = 56;
  m[SDL_SCANCODE_RGUI] = 92;  // E0 5C
  return m;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kSetOne = buildSetOne();

// Pad buttons and directions as the keys the game already knows.
constexpr int32_t kUpCode = 72, kDownCode = 80, kLeftCode = 75, kRightCode = 77;
constexpr int32_t kFireCode = 44 /* Z */, kPauseCode = 25 /* P */, kEscCode = 1;
constexpr Sint16 kStickThreshold = 16000;  // about half way

// --- state --------------------------------------------------------------------------------------

constexpr uint32_t kBlack = 0xFF000000;

struct Platform {
  bool video = false;
  bool controllers = false;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  PlatImage* frame = nullptr;         // the picture, at the size the game asked for
  bool desktopFullscreen = false;     // F11
  bool borderlessFullscreen = false;  // ... done without a window manager
  std::string title;
  bool cursorVisible = true;
  int32_t consoleRow = 0;

  // How many of the SDL keys mapped to each scan code are down (both Ctrls share 29).
  std::array<uint8_t, kScanCodes> held{};
  std::array<bool, SDL_NUM_SCANCODES> sdlDown{};
  bool closeRequested = false;
  uint64_t presses = 0;  // key and pad button presses, for the wait
  uint64_t lastPump = 0;

  std::vector<SDL_GameController*> pads;

  Prng prng;
  SDL_AudioDeviceID beepDevice = 0;
  bool beepTried = false;
};

Platform& plat() {
  static Platform p;
  return p;
}

void present() {
  Platform& p = plat();
  if (!p.renderer || !p.frame) return;
  SDL_UpdateTexture(p.texture, nullptr, p.frame->pixels, p.frame->width * 4);
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);  // the whole window, borders included
  SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
  SDL_RenderPresent(p.renderer);
}

// Under X without a window manager nobody acts on SDL's fullscreen request and the picture
// breaks; a window the manager has not framed shows there is none. Elsewhere SDL's own
// fullscreen is the right one (Wayland, for one, lets no window place itself).
bool windowManagerPresent(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return true;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return true;
  return top || left || bottom || right;
}

void setDesktopFullscreen(bool on) {
  Platform& p = plat();
  if (!p.window || on == p.desktopFullscreen) return;
  if (on) {
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(p.window);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
    p.borderlessFullscreen = !windowManagerPresent(p.window);
    if (p.borderlessFullscreen) {
      // A bare window over the whole display does the same.
      SDL_SetWindowBordered(p.window, SDL_FALSE);
      SDL_SetWindowPosition(p.window, bounds.x, bounds.y);
      SDL_SetWindowSize(p.window, bounds.w, bounds.h);
    } else if (SDL_SetWindowFullscreen(p.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      return;
    }
  } else {
    if (p.borderlessFullscreen) {
      SDL_SetWindowBordered(p.window, SDL_TRUE);
    } else {
      SDL_SetWindowFullscreen(p.window, 0);
    }
    SDL_SetWindowSize(p.window, p.frame->width, p.frame->height);
    SDL_SetWindowPosition(p.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  p.desktopFullscreen = on;
  present();
}

void keyEvent(const SDL_KeyboardEvent& key, bool down) {
  Platform& p = plat();
  const SDL_Scancode s = key.keysym.scancode;
  if (s <= SDL_SCANCODE_UNKNOWN || s >= SDL_NUM_SCANCODES) return;
  if (down) {
    if (key.repeat || p.sdlDown[s]) return;
    p.sdlDown[s] = true;
    ++p.presses;
    if (const uint8_t code = kSetOne[s]) ++p.held[code];
    if (s == SDL_SCANCODE_F11) setDesktopFullscreen(!p.desktopFullscreen);
  } else {
    if (!p.sdlDown[s]) return;
    p.sdlDown[s] = false;
    if (const uint8_t code = kSetOne[s]; code && p.held[code]) --p.held[code];
  }
}

void padAdded(int deviceIndex) {
  Platform& p = plat();
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* pad : p.pads) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
  }
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) p.pads.push_back(pad);
}

void padRemoved(SDL_JoystickID id) {
  Platform& p = plat();
  for (size_t i = 0; i < p.pads.size(); ++i) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.pads[i])) == id) {
      SDL_GameControllerClose(p.pads[i]);
      p.pads.erase(p.pads.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void handle(const SDL_Event& e) {
  Platform& p = plat();
  switch (e.type) {
    case SDL_QUIT:
      p.closeRequested = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyEvent(e.key, e.type == SDL_KEYDOWN);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) p.closeRequested = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        present();  // keep the picture while the game is not drawing (a wait, a load)
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      padAdded(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      padRemoved(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      ++p.presses;
      break;
    default:
      break;
  }
}

void pumpEvents() {
  Platform& p = plat();
  if (!p.video) return;
  p.lastPump = SDL_GetPerformanceCounter();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (quitWatchSignalled()) p.closeRequested = true;
  if (p.closeRequested) quitWatchArm();
}

// Key reads come many to a frame; one pump per millisecond keeps them cheap and fresh.
void pumpIfStale() {
  Platform& p = plat();
  if (!p.video) return;
  if (SDL_GetPerformanceCounter() - p.lastPump >= SDL_GetPerformanceFrequency() / 1000) {
    pumpEvents();
  }
}

// Beaten by long loads: a quit request seen while one runs ends the process at once, as no
// frame is there to take it.
void pulseDuringLoad() {
  pumpIfStale();
  if (plat().closeRequested) ::_exit(0);
}

bool padHolds(int32_t code) {
  for (SDL_GameController* pad : plat().pads) {
    auto button = [pad](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(pad, b) != 0;
    };
    auto axis = [pad](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(pad, a); };
    bool on = false;
    switch (code) {
      case kUpCode:
        on = button(SDL_CONTROLLER_BUTTON_DPAD_UP) ||
             axis(SDL_CONTROLLER_AXIS_LEFTY) < -kStickThreshold;
        break;
      case kDownCode:
        on = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ||
             axis(SDL_CONTROLLER_AXIS_LEFTY) > kStickThreshold;
        break;
      case kLeftCode:
        on = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
             axis(SDL_CONTROLLER_AXIS_LEFTX) < -kStickThreshold;
        break;
      case kRightCode:
        on = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ||
             axis(SDL_CONTROLLER_AXIS_LEFTX) > kStickThreshold;
        break;
      case kFireCode:
        on = button(SDL_CONTROLLER_BUTTON_A);
        break;
      case kPauseCode:
        on = button(SDL_CONTROLLER_BUTTON_START);
        break;
      case kEscCode:
        on = button(SDL_CONTROLLER_BUTTON_BACK);
        break;
      default:
        break;
    }
    if (on) return true;
  }
  return false;
}

void destroyWindow() {
  Platform& p = plat();
  if (p.texture) SDL_DestroyTexture(p.texture);
  if (p.renderer) SDL_DestroyRenderer(p.renderer);
  if (p.window) SDL_DestroyWindow(p.window);
  platDestroyImage(p.frame);
  p.texture = nullptr;
  p.renderer = nullptr;
  p.window = nullptr;
  p.frame = nullptr;
  p.desktopFullscreen = false;
  p.borderlessFullscreen = false;
}

// --- the beep: a short tone on a small device of its own, so it never disturbs the game's mix --

constexpr int kBeepRate = 22050;
constexpr int kBeepSamples = kBeepRate / 8;  // 125 ms

void beep() {
  Platform& p = plat();
  if (!p.beepTried) {
    p.beepTried = true;
    // The disk driver writes every device to the one file that holds the game's mix.
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver && SDL_strcasecmp(driver, "disk") == 0) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = kBeepRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    p.beepDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!p.beepDevice) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    SDL_PauseAudioDevice(p.beepDevice, 0);
  }
  if (!p.beepDevice) return;
  // A burst of beeps rings once, not for seconds.
  if (SDL_GetQueuedAudioSize(p.beepDevice) > kBeepSamples * sizeof(Sint16)) return;
  static const std::vector<Sint16> tone = [] {
    std::vector<Sint16> t(kBeepSamples);
    for (int i = 0; i < kBeepSamples; ++i) {
      const double fade = std::min(1.0, (kBeepSamples - i) / 400.0);  // no click at the end
      t[i] =
          static_cast<Sint16>(6000 * fade * std::sin(2 * std::numbers::pi * 880.0 * i / kBeepRate));
    }
    return t;
  }();
  SDL_QueueAudio(p.beepDevice, tone.data(), static_cast<Uint32>(tone.size() * sizeof(Sint16)));
}

}  // namespace

// --- runtime ----------------------------------------------------------------------------------

void platInit(int, char**) {
  Platform& p = plat();
  prngSeed(p.prng, 1.0);
  platTimer();  // starts the clock
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video failed to start: %s\n", SDL_GetError());
    return;
  }
  p.video = true;
  p.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  quitWatchStart();
  setLoadPulse(pulseDuringLoad);
}

void platExit() {
  Platform& p = plat();
  destroyWindow();
  for (SDL_GameController* pad : p.pads) SDL_GameControllerClose(pad);
  p.pads.clear();
  if (p.beepDevice) SDL_CloseAudioDevice(p.beepDevice);
  p.beepDevice = 0;
  if (p.video) SDL_Quit();
  p.video = false;
}

// --- window -----------------------------------------------------------------------------------

int32_t platOpenWindow(int32_t width, int32_t height, int32_t fullscreen) {
  Platform& p = plat();
  destroyWindow();
  if (!p.video || width <= 0 || height <= 0) return 0;

  // A plain software framebuffer: GL in software costs a core and a hundred megabytes here.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
  p.window = SDL_CreateWindow(p.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, flags);
  if (!p.window && fullscreen) {
    p.window = SDL_CreateWindow(p.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  if (p.window) {
    p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_SOFTWARE);
    if (!p.renderer) p.renderer = SDL_CreateRenderer(p.window, -1, 0);
  }
  if (p.renderer) {
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
  }
  if (p.texture) p.frame = platCreateImage(width, height, kBlack);
  if (!p.frame || SDL_RenderSetLogicalSize(p.renderer, width, height) != 0 ||
      SDL_RenderSetIntegerScale(p.renderer, SDL_TRUE) != 0) {
    std::fprintf(stderr, "window failed to open: %s\n", SDL_GetError());
    destroyWindow();
    return 0;
  }
  SDL_SetWindowMinimumSize(p.window, width, height);
  // Windowed, the game asks for priority: the new window comes to the front with the focus.
  if (!fullscreen) SDL_RaiseWindow(p.window);
  p.desktopFullscreen = fullscreen != 0;  // so F11 leaves it for a window
  SDL_ShowCursor(p.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  p.consoleRow = 0;
  present();
  pumpEvents();
  return -1;
}

void platCloseWindow() {
  destroyWindow();
  pumpEvents();
}

void platSetWindowTitle(const char* title) {
  Platform& p = plat();
  p.title = title ? title : "";
  if (p.window) SDL_SetWindowTitle(p.window, p.title.c_str());
}

PlatImage* platLockWindow() {
  return plat().frame;
}

void platUnlockWindow() {
  present();
  pumpEvents();
}

// --- text output ------------------------------------------------------------------------------

void platPrintLine(const char* text) {
  Platform& p = plat();
  const std::string line = text ? text : "";
  std::fprintf(stderr, "%s\n", line.c_str());
  PlatImage* f = p.frame;
  if (!f) return;
  // Like a console: one row of 8 pixels per line, wrapped at the window's edge, scrolling up
  // when the bottom is reached.
  const int32_t rows = f->height / 8, columns = f->width / 8;
  if (rows <= 0 || columns <= 0) return;
  size_t start = 0;
  do {
    if (p.consoleRow >= rows) {
      const size_t rowPixels = static_cast<size_t>(f->width) * 8;
      const size_t total = static_cast<size_t>(f->width) * f->height;
      std::memmove(f->pixels, f->pixels + rowPixels, (total - rowPixels) * sizeof(uint32_t));
      p.consoleRow = rows - 1;
    }
    const int32_t y = p.consoleRow * 8;
    platFillBox(f, 0, y, f->width - 1, y + 7, kBlack);
    platDrawText(f, 0, y, line.substr(start, static_cast<size_t>(columns)).c_str());
    ++p.consoleRow;
    start += static_cast<size_t>(columns);
  } while (start < line.size());
  present();
  pumpEvents();
}

void platWaitKey() {
  Platform& p = plat();
  if (!p.video || !p.window) return;  // no window, no key to wait for
  const uint64_t before = p.presses;
  pumpEvents();
  while (!p.closeRequested && p.presses == before) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100)) handle(e);
  }
}

// --- input ------------------------------------------------------------------------------------

int32_t platKeyState(int32_t scanCode) {
  Platform& p = plat();
  pumpIfStale();
  if (p.closeRequested && (scanCode == kAltCode || scanCode == kF4Code)) return -1;
  if (scanCode <= 0 || scanCode >= kScanCodes) return 0;
  return p.held[scanCode] || padHolds(scanCode) ? -1 : 0;
}

void platMouseState(int32_t* x, int32_t* y, int32_t* buttons) {
  Platform& p = plat();
  pumpIfStale();
  int32_t mx = -1, my = -1, mask = 0;
  if (p.window) {
    int wx = 0, wy = 0;
    const Uint32 state = SDL_GetMouseState(&wx, &wy);
    mask = (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0) |
           (state & SDL_BUTTON_MMASK ? 4 : 0);
    if (SDL_GetMouseFocus() == p.window) {
      // Window pixels back to picture pixels; the black borders are outside the picture.
      float lx = 0, ly = 0;
      SDL_RenderWindowToLogical(p.renderer, wx, wy, &lx, &ly);
      const double px = std::floor(lx), py = std::floor(ly);
      if (px >= 0 && py >= 0 && px < p.frame->width && py < p.frame->height) {
        mx = static_cast<int32_t>(px);
        my = static_cast<int32_t>(py);
      }
    }
  }
  if (x) *x = mx;
  if (y) *y = my;
  if (buttons) *buttons = mask;
}

void platShowMouse(int32_t visible) {
  Platform& p = plat();
  p.cursorVisible = visible != 0;
  if (p.video) SDL_ShowCursor(p.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
}

// --- time, chance, alert ----------------------------------------------------------------------

double platTimer() {
  // Starts at 1 s, so that no reading is ever 0.
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return 1.0 + std::chrono::duration<double>(Clock::now() - start).count();
}

void platSleep(int32_t milliseconds) {
  Platform& p = plat();
  const double deadline = platTimer() + (milliseconds > 0 ? milliseconds : 0) / 1000.0;
  while (true) {
    pumpEvents();  // input keeps arriving, but nothing ends the sleep early
    const double left = deadline - platTimer();
    if (left <= 0) break;
    if (p.video && left >= 0.002) {
      SDL_WaitEventTimeout(nullptr, static_cast<int>(left * 1000) - 1);
    } else {
      std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
  }
}

double platRandom() {
  return prngNext(plat().prng);
}
void platSeedRandom(double seed) {
  prngSeed(plat().prng, seed);
}
void platBeep() {
  beep();
}
