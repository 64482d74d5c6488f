// The SDL2 platform's input: events, the keyboard and game controllers read as PC scan codes,
// and the mouse mapped back onto the picture.
#include <unistd.h>

#include <array>
#include <vector>

#include "base/scan_codes.h"
#include "gfx/seam_tap.h"
#include "platform/sdl/quit_watch.h"
#include "platform/sdl/state.h"

namespace {

constexpr int kScanCodes = 128;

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
  m[SDL_SCANCODE_RETURN] = kScanEnter;
  m[SDL_SCANCODE_ESCAPE] = kScanEsc;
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
  m[SDL_SCANCODE_RIGHT] = kScanRight;
  m[SDL_SCANCODE_LEFT] = kScanLeft;
  m[SDL_SCANCODE_DOWN] = kScanDown;
  m[SDL_SCANCODE_UP] = kScanUp;
  m[SDL_SCANCODE_NUMLOCKCLEAR] = 69;
  m[SDL_SCANCODE_KP_DIVIDE] = 53;
  m[SDL_SCANCODE_KP_MULTIPLY] = 55;
  m[SDL_SCANCODE_KP_MINUS] = 74;
  m[SDL_SCANCODE_KP_PLUS] = 78;
  m[SDL_SCANCODE_KP_ENTER] = kScanEnter;
  m[SDL_SCANCODE_KP_1] = 79;
  m[SDL_SCANCODE_KP_2] = kScanDown;
  m[SDL_SCANCODE_KP_3] = 81;
  m[SDL_SCANCODE_KP_4] = kScanLeft;
  m[SDL_SCANCODE_KP_5] = 76;
  m[SDL_SCANCODE_KP_6] = kScanRight;
  m[SDL_SCANCODE_KP_7] = 71;
  m[SDL_SCANCODE_KP_8] = kScanUp;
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
  m[SDL_SCANCODE_LCTRL] = kScanCtrl;
  m[SDL_SCANCODE_LSHIFT] = 42;
  m[SDL_SCANCODE_LALT] = kScanAlt;
  m[SDL_SCANCODE_LGUI] = 91;  // E0 5B
  m[SDL_SCANCODE_RCTRL] = kScanCtrl;
  m[SDL_SCANCODE_RSHIFT] = 54;
  m[SDL_SCANCODE_RALT] = kScanAlt;
  m[SDL_SCANCODE_RGUI] = 92;  // E0 5C
  return m;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kSetOne = buildSetOne();

constexpr Sint16 kStickThreshold = 16000;  // about half way

struct Input {
  // How many of the SDL keys mapped to each scan code are down (both Ctrls share 29).
  std::array<uint8_t, kScanCodes> held{};
  std::array<bool, SDL_NUM_SCANCODES> sdlDown{};
  // Keys are read as state, once a frame, but a tap (xdotool, a quick finger) can be pressed and
  // released between two reads. A press no read has seen yet is `unread`; released so, it is
  // `tapped` and reads as held until the pump after a read saw it, so it counts once.
  std::array<bool, kScanCodes> unread{};
  std::array<bool, kScanCodes> tapped{};
  std::array<bool, kScanCodes> tapSeen{};
  // The same for the mouse buttons, as masks of platMouseState's bits.
  int32_t buttonsUnread = 0;
  int32_t buttonsTapped = 0;
  int32_t buttonsTapSeen = 0;
  bool closeRequested = false;
  uint64_t presses = 0;  // key and pad button presses, for the wait
  uint64_t lastPump = 0;
  uint64_t lastPadScan = 0;
  std::vector<SDL_GameController*> pads;
};

Input& input() {
  static Input i;
  return i;
}

void keyEvent(const SDL_KeyboardEvent& key, bool down) {
  Input& in = input();
  const SDL_Scancode s = key.keysym.scancode;
  if (s <= SDL_SCANCODE_UNKNOWN || s >= SDL_NUM_SCANCODES) return;
  if (down) {
    if (key.repeat || in.sdlDown[s]) return;
    in.sdlDown[s] = true;
    ++in.presses;
    if (const uint8_t code = kSetOne[s]) {
      ++in.held[code];
      in.unread[code] = true;
    }
    if (s == SDL_SCANCODE_F11) sdlplat::toggleFullscreen();
  } else {
    if (!in.sdlDown[s]) return;
    in.sdlDown[s] = false;
    if (const uint8_t code = kSetOne[s]; code && in.held[code]) {
      --in.held[code];
      if (!in.held[code] && in.unread[code]) in.tapped[code] = true;
    }
  }
}

int32_t buttonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

void buttonEvent(const SDL_MouseButtonEvent& button, bool down) {
  Input& in = input();
  const int32_t bit = buttonBit(button.button);
  if (down) {
    in.buttonsUnread |= bit;
  } else if (in.buttonsUnread & bit) {
    in.buttonsTapped |= bit;
  }
}

// The taps the last reads saw have counted.
void forgetSeenTaps() {
  Input& in = input();
  for (int i = 0; i < kScanCodes; ++i) {
    if (in.tapSeen[i]) in.tapped[i] = in.tapSeen[i] = false;
  }
  in.buttonsTapped &= ~in.buttonsTapSeen;
  in.buttonsTapSeen = 0;
}

void padAdded(int deviceIndex) {
  Input& in = input();
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* pad : in.pads) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
  }
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) in.pads.push_back(pad);
}

void padRemoved(SDL_JoystickID id) {
  Input& in = input();
  for (size_t i = 0; i < in.pads.size(); ++i) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(in.pads[i])) == id) {
      SDL_GameControllerClose(in.pads[i]);
      in.pads.erase(in.pads.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void handle(const SDL_Event& e) {
  Input& in = input();
  switch (e.type) {
    case SDL_QUIT:
      in.closeRequested = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyEvent(e.key, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      buttonEvent(e.button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) in.closeRequested = true;
      // Keep the picture while the game is not drawing (a wait, a load).
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        sdlplat::video().sizeChanged = true;
        sdlplat::present(true);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        sdlplat::present(true);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      padAdded(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      padRemoved(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      ++in.presses;
      break;
    default:
      break;
  }
}

// Pad buttons and directions as the keys the game already knows: a button, and for the arrows
// the left stick pushed past the threshold in the given direction (sign 0: no stick).
struct PadKey {
  int32_t code;
  SDL_GameControllerButton button;
  SDL_GameControllerAxis axis;
  int sign;
};
constexpr PadKey kPadKeys[] = {
    {kScanUp, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_AXIS_LEFTY, -1},
    {kScanDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_AXIS_LEFTY, 1},
    {kScanLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_AXIS_LEFTX, -1},
    {kScanRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_AXIS_LEFTX, 1},
    {kScanZ, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_INVALID, 0},
    {kScanP, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_AXIS_INVALID, 0},
    {kScanEsc, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_AXIS_INVALID, 0},
};

bool padHolds(int32_t code) {
  const PadKey* key = nullptr;
  for (const PadKey& k : kPadKeys) {
    if (k.code == code) key = &k;
  }
  if (!key) return false;
  for (SDL_GameController* pad : input().pads) {
    if (SDL_GameControllerGetButton(pad, key->button) != 0) return true;
    if (key->sign != 0 && key->sign * SDL_GameControllerGetAxis(pad, key->axis) > kStickThreshold) {
      return true;
    }
  }
  return false;
}

// SDL reads the pads only here (platInit turns its own reading off): open pads at every pump;
// with none open, the look for a newly plugged one, a device scan that costs about as much as
// the rest of a frame's event reading, ten times a second.
void updatePads() {
  Input& in = input();
  const uint64_t now = SDL_GetPerformanceCounter();
  if (in.pads.empty() && now - in.lastPadScan < SDL_GetPerformanceFrequency() / 10) return;
  in.lastPadScan = now;
  SDL_GameControllerUpdate();
}

}  // namespace

void sdlplat::pumpEvents() {
  if (!video().on) return;
  input().lastPump = SDL_GetPerformanceCounter();
  updatePads();
  forgetSeenTaps();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  Input& in = input();
  if (quitWatchSignalled()) in.closeRequested = true;
  if (in.closeRequested) quitWatchArm();
}

void sdlplat::pulseDuringLoad() {
  pumpIfStale();
  if (input().closeRequested) ::_exit(0);
}

void sdlplat::pumpIfStale() {
  if (!video().on) return;
  if (SDL_GetPerformanceCounter() - input().lastPump >= SDL_GetPerformanceFrequency() / 250) {
    pumpEvents();
  }
}

void sdlplat::closePads() {
  Input& in = input();
  for (SDL_GameController* pad : in.pads) SDL_GameControllerClose(pad);
  in.pads.clear();
}

using namespace sdlplat;

void platWaitKey() {
  Input& in = input();
  if (!video().on || !video().window) return;  // no window, no key to wait for
  const uint64_t before = in.presses;
  pumpEvents();
  while (!in.closeRequested && in.presses == before) {
    // The wait sees a pad's button only once the pad is read.
    updatePads();
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, in.pads.empty() ? 100 : 10)) handle(e);
  }
}

int32_t platKeyState(int32_t scanCode) {
  if (seamTap().on != 0) return tapKeyState(scanCode);
  Input& in = input();
  pumpIfStale();
  if (in.closeRequested && (scanCode == kScanAlt || scanCode == kScanF4)) return -1;
  if (scanCode <= 0 || scanCode >= kScanCodes) return 0;
  in.unread[scanCode] = false;
  if (in.tapped[scanCode]) {
    in.tapSeen[scanCode] = true;
    return -1;
  }
  return in.held[scanCode] || padHolds(scanCode) ? -1 : 0;
}

void platMouseState(int32_t* x, int32_t* y, int32_t* buttons) {
  Video& v = video();
  Input& in = input();
  pumpIfStale();
  int32_t mx = -1, my = -1, mask = 0;
  if (v.window) {
    int wx = 0, wy = 0;
    const Uint32 state = SDL_GetMouseState(&wx, &wy);
    mask = (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0) |
           (state & SDL_BUTTON_MMASK ? 4 : 0) | in.buttonsTapped;
    in.buttonsTapSeen |= in.buttonsTapped;
    in.buttonsUnread = 0;
    if (SDL_GetMouseFocus() == v.window && v.frame) {
      // Window pixels back to picture pixels, as the picture was enlarged; the black borders
      // are outside the picture. SDL reports the pointer in points, the picture lies on pixels
      // (more of them on HiDPI).
      int ww = 0, wh = 0, pw = 0, ph = 0;
      SDL_GetWindowSize(v.window, &ww, &wh);
      SDL_GetWindowSizeInPixels(v.window, &pw, &ph);
      if (ww > 0 && wh > 0 && (pw != ww || ph != wh)) {
        wx = static_cast<int>(static_cast<int64_t>(wx) * pw / ww);
        wy = static_cast<int>(static_cast<int64_t>(wy) * ph / wh);
      }
      const Layout l = layoutFor(v, pw, ph);
      const int32_t dx = wx - l.x, dy = wy - l.y;
      if (dx >= 0 && dy >= 0 && dx < l.width && dy < l.height) {
        mx = dx * v.cell / l.factor;
        my = dy * v.cell / l.factor;
      }
    }
  }
  if (x) *x = mx;
  if (y) *y = my;
  if (buttons) *buttons = mask;
}

void platShowMouse(int32_t visible) {
  Video& v = video();
  v.cursorVisible = visible != 0;
  if (v.on) SDL_ShowCursor(v.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
}
