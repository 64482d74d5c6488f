#pragma once
// What the parts of the SDL2 platform share: the video state and the few calls one part makes
// into another. Only the files in this folder include it.
//
// video.cpp owns the window and its presentation, input.cpp the events, keys, mouse and pads,
// beep.cpp the beep's own audio device, runtime.cpp start, exit, time and chance.
#include <SDL.h>

#include <cstdint>

#include "gfx/platform.h"

namespace sdlplat {

struct Video {
  bool on = false;  // SDL's video started in platInit
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  PlatImage* frame = nullptr;  // the picture, at the size the game asked for
  bool cursorVisible = true;   // platShowMouse; a new window starts with it
};

Video& video();

// video.cpp. Shows the picture again (after an expose or a resize, while the game is not
// drawing); does nothing without a window.
void present();
// F11: fullscreen on the window's display and back to the picture's size.
void toggleFullscreen();
// Closes the window, if one is open; platExit and platOpenWindow call it.
void destroyWindow();

// input.cpp. Reads every waiting event; platSleep and the window calls keep input flowing with
// it. Does nothing before video started.
void pumpEvents();
// platExit: the pads go before SDL does.
void closePads();

// beep.cpp. platExit: the beep's device goes before SDL does.
void closeBeep();

}  // namespace sdlplat
