#pragma once
// The framebuffer graphics and input platform the game is written against.
//
// The seam is a set of free functions, resolved when a program is linked: the game links the
// SDL2 backend (maruk_sdl), the tests, tools, benchmarks and fuzz targets the scripted one
// (maruk_platform_script, platform/script/script.h). A program has exactly one platform for its
// whole life and the calls sit in the innermost loops (a key poll, a put), so they are plain
// calls with nothing to look up, and a program without a backend fails to link rather than to
// run. The sound kit's device seam (sound/kit_device.h) is built the same way.
//
// The image operations (platform_image.cpp, bmp.cpp, font.cpp) are plain software in the core,
// shared by both backends.
//
// Everything here runs on the game's one thread. Flags and results follow the game's
// convention: -1 for true / success, 0 for false / failure.

#include <cstdint>

// A 32-bit image: width x height pixels of 0xAARRGGBB, row after row.
struct PlatImage {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t* pixels = nullptr;
};

// A source rectangle: its top-left corner and its width - 1 and height - 1.
struct PlatRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w1 = 0;
  int32_t h1 = 0;
};

enum PlatPutMode : int32_t {
  kPutTransparent = 0,  // source pixels whose low 24 bits are 0xFF00FF are skipped
  kPutCopy = 1,
  kPutCustom = 2,  // every covered target pixel d becomes blender(s, d, user), magenta included
};

using PlatBlender = uint32_t (*)(uint32_t source, uint32_t target, void* user);

constexpr uint32_t kMagenta = 0xFF00FF;
inline bool isMagenta(uint32_t pixel) {
  return (pixel & 0xFFFFFF) == kMagenta;
}

// --- runtime ----------------------------------------------------------------------------
// The entry point calls platInit before anything else of the game and platExit after the last
// cycle is released; nothing of the platform is used outside that span. -1 when the platform
// can show a window; 0 when it cannot (no video at all, or only a headless driver nobody asked
// for), after one line on standard error saying so: the entry point then leaves at once.
int32_t platInit(int argc, char** argv);
void platExit();

// --- images (shared software implementation) --------------------------------------------
// The caller owns the image it creates and destroys it with platDestroyImage (null is fine).
// A null result means the size was not positive or the memory could not be had.
PlatImage* platCreateImage(int32_t width, int32_t height, uint32_t fill);
void platDestroyImage(PlatImage* image);
// Decodes a BMP file into the image (the overlap, when the sizes differ). -1 when decoded; 0
// when the file is missing or not a BMP this loader accepts, and then the image is unchanged.
int32_t platLoadBmp(const char* fileName, PlatImage* image);
// Puts source (or the part of it that sourceRect names) with its top-left corner at (x, y).
// Coordinates round to the nearest pixel, halves away from zero; the result is clipped to the
// target. The blender is used only by kPutCustom.
void platPut(PlatImage* target, double x, double y, const PlatImage* source,
             const PlatRect* sourceRect, PlatPutMode mode, PlatBlender blender, void* user);
// Puts count rectangles of source side by side in the transparent mode, rectangle i with its
// top-left corner at (x + i * step, y): the pixels of count platPut calls in that order, written
// row by row across all of them, so that a row of tiles is one walk along the target's rows
// rather than one short walk per tile.
void platPutRow(PlatImage* target, double x, double y, double step, const PlatImage* source,
                const PlatRect* sourceRects, int32_t count);
// Both corners inclusive; the colour is stored unchanged, alpha included.
void platFillBox(PlatImage* target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t colour);
// The built-in 8 x 8 font in white; the background is left as it was.
void platDrawText(PlatImage* target, int32_t x, int32_t y, const char* text);

// --- window -----------------------------------------------------------------------------
// Opens the one window, 32 bits per pixel, with a picture of width x height (what
// platLockWindow hands out). -1 when it opened, 0 when it could not. Windowed, it comes to the
// front with the focus. The player may resize or maximise it, or toggle fullscreen with F11:
// the picture is then shown at the largest whole factor of its cells that fits (see
// platSetPictureCell), centred on black.
int32_t platOpenWindow(int32_t width, int32_t height, int32_t fullscreen);
void platCloseWindow();
void platSetWindowTitle(const char* title);
// Fullscreen on the window's display (-1) or back to the window (0), as F11 toggles it.
void platSetFullscreen(int32_t on);
// The open window's icon, for task bars and window lists; magenta pixels are clear. The image
// is copied: the caller keeps it. Nothing happens without a window or an image.
void platSetWindowIcon(const PlatImage* icon);
// The picture is made of cells of pixels x pixels (the game's own pixels, enlarged), so the
// window may enlarge it by whole factors of a cell: a picture of 2 x 2 cells shows 3 window
// pixels per cell in 1.5 times its size. 1, the default of every new window, is whole picture
// pixels only. Called by the screen after it opens the window; the mouse reads picture pixels
// at every factor.
void platSetPictureCell(int32_t pixels);
// The window's pixels as an image, between lock and unlock; null without a window. The window
// owns the image: it is good until platUnlockWindow and must not be destroyed. The screen
// (gfx/screen.h) locks and unlocks once per frame, in presentFrame.
PlatImage* platLockWindow();
// Shows what was drawn into the locked window.
void platUnlockWindow();
// -1 while the locked window's pixels are the display's own memory, which the display server
// reads and the game never reads back: a picture written there whole is best written past the
// caches (the lines a plain write would fetch are the server's, and useless to the game).
// 0 for plain memory.
int32_t platWindowIsDisplayMemory();

// --- text output ------------------------------------------------------------------------
// One line on the window's text output (and on standard error): drawn at once into the window
// like a console line, white on a black row, each line 8 pixels lower than the last.
void platPrintLine(const char* text);
// Waits for a key press. A close request from the desktop also ends the wait.
void platWaitKey();

// --- input ------------------------------------------------------------------------------
// -1 while the key with this PC set-1 scan code is held, else 0. A close request from the
// desktop (the window's close button, a window manager's Alt+F4, SIGTERM) reads as Alt (56) and
// F4 (62) held from then on, so the game leaves through its one quit path. Game controllers hold
// keys too: d-pad and left stick the arrows (72, 75, 77, 80), south button Z (44), Start P (25),
// Back Esc (1). A key pressed and released before any read saw it (a tap, a touchpad's click)
// reads as held until the events are next read after a read of it, so the game sees it once.
int32_t platKeyState(int32_t scanCode);
// Mouse position in picture pixels (-1, -1 outside the window or over the borders of an
// enlarged picture) and button mask (bit 0 = left); a tapped button reads as a key tap does.
void platMouseState(int32_t* x, int32_t* y, int32_t* buttons);
void platShowMouse(int32_t visible);

// --- time, chance, alert ----------------------------------------------------------------
// Monotonic seconds with sub-millisecond resolution, above 0 from the start.
double platTimer();
// A plain sleep that key presses do not cut short.
void platSleep(int32_t milliseconds);
// Uniform in [0, 1).
double platRandom();
// The next count numbers into out: what count calls of platRandom would give, in order.
void platRandoms(double* out, int64_t count);
void platSeedRandom(double seed);
void platBeep();
