// The scripted implementation of gfx/platform.h, for programs that run without a display.
#include <deque>

#include "base/colours.h"
#include "gfx/prng.h"
#include "gfx/seam_tap.h"
#include "platform/script/script.h"
#include "platform/script/script_audio.h"

namespace {

// Plays display, keyboard, mouse, clock and random source from one in-memory record. The script
// calls set up input and read back results, and the plat calls answer the program from the same
// record. Time moves only when a script sets or advances it or the program sleeps, so runs don't
// depend on the real clock. Hooks run inside the program's own present, key poll and key wait
// calls, which lets a script react in the middle of a loop it doesn't control.
struct ScriptState {
  bool keys[128] = {};
  bool closeRequested = false;
  int32_t mouseX = -1, mouseY = -1, mouseButtons = 0;
  double now = kScriptStartTime;
  int64_t slept = 0;
  std::deque<double> randomQueue;
  Prng prng;
  std::function<void(int64_t)> presentHook;
  std::function<void()> waitKeyHook;
  std::function<void(int32_t)> keyPollHook;
  int64_t presents = 0, waitKeys = 0, beeps = 0;
  std::vector<std::string> lines;
  PlatImage* window = nullptr;
  int64_t windowOpens = 0;
  bool refuseWindows = false;
  bool fullscreen = false;
  std::string title;
  std::vector<uint32_t> icon;  // as handed over, row after row
  int32_t iconWidth = 0;
  bool cursorVisible = true;
  int32_t pictureCell = 1;
  bool displayMemory = false;

  // A fixed seed, so each reset starts the same random sequence.
  ScriptState() { prngSeed(prng, 1.0); }
};

ScriptState& state() {
  static ScriptState s;
  return s;
}

}  // namespace

void scriptReset() {
  ScriptState& s = state();
  // The record holds a plain pointer to the window image, so the image has to go before the
  // assignment below overwrites that pointer.
  platDestroyImage(s.window);
  s = ScriptState{};
  seamTap() = SeamTap{};
  scriptAudioReset();
}

void scriptSetKey(int32_t scanCode, bool held) {
  if (scanCode >= 0 && scanCode < 128) state().keys[scanCode] = held;
}
void scriptReleaseAllKeys() {
  for (bool& k : state().keys) k = false;
}
void scriptSetMouse(int32_t x, int32_t y, int32_t buttons) {
  state().mouseX = x;
  state().mouseY = y;
  state().mouseButtons = buttons;
}
void scriptRequestClose() {
  state().closeRequested = true;
}
void scriptSetTime(double seconds) {
  state().now = seconds;
}
void scriptAdvance(double seconds) {
  state().now += seconds;
}
double scriptTime() {
  return state().now;
}
int64_t scriptSleptMs() {
  return state().slept;
}
void scriptQueueRandom(const std::vector<double>& values) {
  // Appended behind values still waiting, and handed out in the order given.
  for (double v : values) state().randomQueue.push_back(v);
}
void scriptOnPresent(std::function<void(int64_t)> hook) {
  state().presentHook = std::move(hook);
}
int64_t scriptPresentCount() {
  return state().presents;
}
void scriptOnKeyPoll(std::function<void(int32_t)> hook) {
  state().keyPollHook = std::move(hook);
}
void scriptOnWaitKey(std::function<void()> hook) {
  state().waitKeyHook = std::move(hook);
}
int64_t scriptWaitKeyCount() {
  return state().waitKeys;
}
int64_t scriptBeepCount() {
  return state().beeps;
}
const std::vector<std::string>& scriptLines() {
  return state().lines;
}
void scriptClearLines() {
  state().lines.clear();
}
bool scriptWindowOpen() {
  return state().window != nullptr;
}
int64_t scriptWindowOpenCount() {
  return state().windowOpens;
}
void scriptRefuseWindows(bool on) {
  state().refuseWindows = on;
}
int32_t scriptWindowWidth() {
  return state().window ? state().window->width : 0;
}
int32_t scriptWindowHeight() {
  return state().window ? state().window->height : 0;
}
bool scriptWindowFullscreen() {
  return state().fullscreen;
}
const std::string& scriptWindowTitle() {
  return state().title;
}
const PlatImage* scriptWindow() {
  return state().window;
}
uint32_t scriptWindowPixel(int32_t x, int32_t y) {
  const PlatImage* w = state().window;
  if (!w || x < 0 || y < 0 || x >= w->width || y >= w->height) return 0;
  // Pixels lie row after row: in a window 320 wide, (5, 2) is index 2 * 320 + 5 = 645. Points
  // outside, or no window, gave 0 above.
  return w->pixels[static_cast<size_t>(y) * w->width + x];
}
bool scriptCursorVisible() {
  return state().cursorVisible;
}
int32_t scriptPictureCell() {
  return state().pictureCell;
}

// --- the platform ---------------------------------------------------------------------------

int32_t platInit(int, char**) {
  return -1;
}
void platExit() {}

int32_t platOpenWindow(int32_t width, int32_t height, int32_t fullscreen) {
  ScriptState& s = state();
  // The old window goes first even when the new one is refused, so a failed open leaves no window
  // at all. Title and icon carry over to the next one.
  platDestroyImage(s.window);
  s.window = s.refuseWindows ? nullptr : platCreateImage(width, height, kBlack);
  if (!s.window) return 0;
  s.fullscreen = fullscreen != 0;
  s.pictureCell = 1;
  ++s.windowOpens;
  return -1;
}

void platCloseWindow() {
  platDestroyImage(state().window);
  // Cleared so that the next open or reset doesn't destroy the same image again.
  state().window = nullptr;
}

void platSetWindowTitle(const char* title) {
  state().title = title ? title : "";
}
void platSetFullscreen(int32_t on) {
  if (state().window) state().fullscreen = on != 0;
}
void platSetWindowIcon(const PlatImage* icon) {
  ScriptState& s = state();
  if (!s.window || !icon || !icon->pixels) return;
  // Copies width * height pixels, so the stored icon doesn't depend on the caller's image
  // afterwards. A call without a window or pixels keeps the earlier icon.
  s.icon.assign(icon->pixels, icon->pixels + static_cast<size_t>(icon->width) * icon->height);
  s.iconWidth = icon->width;
}
const std::vector<uint32_t>& scriptWindowIcon(int32_t* width) {
  if (width) *width = state().iconWidth;
  return state().icon;
}
void platSetPictureCell(int32_t pixels) {
  state().pictureCell = pixels;
}
PlatImage* platLockWindow() {
  return state().window;
}

int32_t platWindowIsDisplayMemory() {
  // Needs both an open window and the script's switch; the switch itself survives closing and
  // reopening.
  return state().window && state().displayMemory ? -1 : 0;
}

void scriptSetDisplayMemory(bool on) {
  state().displayMemory = on;
}

void platUnlockWindow() {
  ScriptState& s = state();
  // Counted before the hook runs, so the hook gets 1 for the first present, and scriptPresentCount
  // called inside it agrees.
  ++s.presents;
  if (s.presentHook) s.presentHook(s.presents);
}

void platPrintLine(const char* text) {
  state().lines.emplace_back(text ? text : "");
}

void platWaitKey() {
  ++state().waitKeys;
  // Returns at once whether or not a hook is set; a hook is the place to change keys or request a
  // close before the program goes on.
  if (state().waitKeyHook) state().waitKeyHook();
}

int32_t platKeyState(int32_t scanCode) {
  const ScriptState& s = state();
  // Runs before any state is read, so a key the hook presses or releases already counts in this
  // same poll. It sees every code asked for, even those out of range.
  if (s.keyPollHook) s.keyPollHook(scanCode);
  if (seamTap().on != 0) return tapKeyState(scanCode);
  // A requested close reads as Alt (56) and F4 (62) held together, whatever the key table says. It
  // stays so until scriptReset, as nothing else clears the request.
  if (s.closeRequested && (scanCode == 56 || scanCode == 62)) return -1;
  if (scanCode < 0 || scanCode >= 128) return 0;
  return s.keys[scanCode] ? -1 : 0;
}

void platMouseState(int32_t* x, int32_t* y, int32_t* buttons) {
  if (x) *x = state().mouseX;
  if (y) *y = state().mouseY;
  if (buttons) *buttons = state().mouseButtons;
}

void platShowMouse(int32_t visible) {
  state().cursorVisible = visible != 0;
}
double platTimer() {
  return tapTimer(state().now);
}

void platSleep(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  state().slept += milliseconds;
  // No real waiting: a sleep of 250 ms adds 250 to the slept total and 0.25 s to the clock, so a
  // loop that sleeps until a deadline still ends.
  state().now += milliseconds / 1000.0;
}

double platRandom() {
  ScriptState& s = state();
  // Queued values come first and leave the generator untouched, so its sequence resumes where it
  // stood once the queue is empty.
  if (!s.randomQueue.empty()) {
    const double v = s.randomQueue.front();
    s.randomQueue.pop_front();
    return v;
  }
  return prngNext(s.prng);
}

void platRandoms(double* out, int64_t count) {
  ScriptState& s = state();
  int64_t i = 0;
  for (; i < count && !s.randomQueue.empty(); ++i) {
    out[i] = s.randomQueue.front();
    s.randomQueue.pop_front();
  }
  // The generator fills only what the queue couldn't: with 2 values queued and a count of 5,
  // out[0] and out[1] come from the queue and the last 3 from here.
  if (i < count) prngFill(s.prng, out + i, count - i);
}

void platSeedRandom(double seed) {
  // Leaves the queue alone, so values still waiting there are handed out before the newly seeded
  // sequence begins.
  prngSeed(state().prng, seed);
}

void platRandomState(uint64_t out[4]) {
  // A copy of the generator's four state words; reading them draws no number, and queued values
  // don't show in them.
  for (int i = 0; i < 4; ++i) out[i] = state().prng.state[i];
}
void platBeep() {
  ++state().beeps;
}
