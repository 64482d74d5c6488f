#pragma once
// Control of the scripted platform (script_platform.cpp, library maruk_platform_script), the
// backend of gfx/platform.h for every program that must run without a display: the tests, the
// designer tools (maruk-check's rehearsal), the benchmarks and the fuzz targets. Keys, mouse and
// clock are set by the program, a sleep advances the clock, text output is captured and the
// window is a readable image. Nothing here is thread-safe; like the platform, it is used from
// the game's one thread.
//
// The test runner calls scriptReset before and after every test; a tool calls it before
// it runs the game's code.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/platform.h"

// Back to a fresh platform: no keys, mouse at (-1, -1), clock at kScriptStartTime, no window, no
// captured lines, no hooks, empty random queue, random seeded with 1, a closed audio device
// (script_audio.h).
void scriptReset();
constexpr double kScriptStartTime = 1000.0;

void scriptSetKey(int32_t scanCode, bool held);
void scriptReleaseAllKeys();
void scriptSetMouse(int32_t x, int32_t y, int32_t buttons);
// A close request from the desktop (reads as Alt+F4 held, see platKeyState).
void scriptRequestClose();

void scriptSetTime(double seconds);
void scriptAdvance(double seconds);
double scriptTime();
// Sum of every platSleep, in milliseconds.
int64_t scriptSleptMs();

// The next platRandom results, in order; once used up, the seeded generator takes over.
void scriptQueueRandom(const std::vector<double>& values);

// Called at the end of every platUnlockWindow with the number of frames shown so far (1 for the
// first). Tests drive whole frames of the game from it.
void scriptOnPresent(std::function<void(int64_t frame)> hook);
int64_t scriptPresentCount();
// Called by every platKeyState before it answers, with the scan code asked for; a test uses it
// to change keys where no frame is shown (the wait for a released Ctrl+F4).
void scriptOnKeyPoll(std::function<void(int32_t scanCode)> hook);
// Called by platWaitKey; without a hook the wait ends at once.
void scriptOnWaitKey(std::function<void()> hook);
int64_t scriptWaitKeyCount();
int64_t scriptBeepCount();

const std::vector<std::string>& scriptLines();
void scriptClearLines();

bool scriptWindowOpen();
// Counts the windows opened, not the opens refused.
int64_t scriptWindowOpenCount();
// While on, platOpenWindow opens nothing and returns 0, as a display that has no window for the
// game would.
void scriptRefuseWindows(bool on);
int32_t scriptWindowWidth();
int32_t scriptWindowHeight();
bool scriptWindowFullscreen();
const std::string& scriptWindowTitle();
// The pixels platSetWindowIcon last gave an open window, and their width (empty, 0: none).
const std::vector<uint32_t>& scriptWindowIcon(int32_t* width);
// The window's pixels as last shown (null without a window).
const PlatImage* scriptWindow();
uint32_t scriptWindowPixel(int32_t x, int32_t y);
bool scriptCursorVisible();
// Whether platWindowIsDisplayMemory says the window is the display's own memory (plain memory
// after scriptReset); the pixels read the same either way.
void scriptSetDisplayMemory(bool on);
// What the screen last told the window of its picture's cells (1 for a new window).
int32_t scriptPictureCell();
