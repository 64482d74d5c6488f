#pragma once
// What the parts of the SDL2 platform share: the video state and the few calls one part makes
// into another. Only the files in this folder include it.
//
// video.cpp owns the window and its presentation, input.cpp the events, keys, mouse and pads,
// beep.cpp the beep's own audio device, runtime.cpp start, exit, time and chance,
// window_manager.cpp the one question asked of X itself.
#include <SDL.h>

#include <cstdint>

#include "gfx/platform.h"

namespace sdlplat {

struct Video {
  bool on = false;  // SDL's video started in platInit
  SDL_Window* window = nullptr;
  // The picture, at the size the game asked for: what platLockWindow hands out and the console
  // writes into. Its pixels reach the display in one copy, enlarged on the way.
  PlatImage* frame = nullptr;
  int32_t cell = 1;           // picture pixels per pixel of the game's drawing (platSetPictureCell)
  bool sizeChanged = true;    // the window's size changed since the borders were last cleared
  bool cursorVisible = true;  // platShowMouse; a new window starts with it
};

// Where the picture stands in a window of width x height: enlarged by whole factors of its cells
// (factor / cell per picture pixel), centred. The offsets are negative when even one cell per
// window pixel does not fit, and the picture is then cut at the window's edges.
struct Layout {
  int32_t factor = 1;  // window pixels per cell
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
};
Layout layoutFor(const Video& v, int32_t windowWidth, int32_t windowHeight);

Video& video();

// video.cpp. Shows the picture; `whole` sends the whole window to the display, not only the
// picture (after an expose, when the display lost it). Does nothing without a window.
void present(bool whole = false);
// F11: fullscreen on the window's display and back to the picture's size.
void toggleFullscreen();
// Closes the window, if one is open; platExit and platOpenWindow call it.
void destroyWindow();

// input.cpp. Reads every waiting event; platSleep and the window calls keep input flowing with
// it. Does nothing before video started.
void pumpEvents();
// Key reads come many to a frame, and a picture with them; one pump in 4 ms, a third of a frame,
// keeps them cheap: a frame pumps once, at its first read, and sees what came during its sleep.
void pumpIfStale();
// platExit: the pads go before SDL does.
void closePads();
// Beaten by long loads (base/load_pulse.h): a quit request seen while one runs ends the process
// at once, as no frame is there to take it.
void pulseDuringLoad();

// beep.cpp. platExit: the beep's device goes before SDL does.
void closeBeep();

// window_manager.cpp. Whether a window manager runs on the window's X server; false for a
// window of another driver.
bool x11WindowManagerRuns(SDL_Window* window);
// The colour depth of the window's X screen, for the line that says why a window failed; 0 for
// a window of another driver.
int32_t x11Depth(SDL_Window* window);

#ifdef __EMSCRIPTEN__
// web.cpp. The sleep of a web page: the page runs meanwhile, and the game resumes at one of its
// animation frames.
void webSleep(int32_t milliseconds);
// F11 as the page does it; false where the page offers none.
bool webToggleFullscreen();
// platExit: the page takes over once the game is gone.
void webGameEnded();
#endif

}  // namespace sdlplat
