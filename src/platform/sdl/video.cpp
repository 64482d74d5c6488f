// The SDL2 platform's window: a software framebuffer shown through a streaming texture, and the
// console lines drawn into it.
//
// The picture keeps the size the game opened; the window around it may be resized, maximised or
// made fullscreen (F11), and the picture is then enlarged by the largest whole factor that fits,
// centred on black.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sdl/state.h"

namespace sdlplat {

namespace {

constexpr uint32_t kBlack = 0xFF000000;

struct Window {
  bool desktopFullscreen = false;     // F11
  bool borderlessFullscreen = false;  // ... done without a window manager
  std::string title;
  int32_t consoleRow = 0;
};

Window& win() {
  static Window w;
  return w;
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
  Video& v = video();
  Window& w = win();
  if (!v.window || on == w.desktopFullscreen) return;
  if (on) {
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(v.window);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
    w.borderlessFullscreen = !windowManagerPresent(v.window);
    if (w.borderlessFullscreen) {
      // A bare window over the whole display does the same.
      SDL_SetWindowBordered(v.window, SDL_FALSE);
      SDL_SetWindowPosition(v.window, bounds.x, bounds.y);
      SDL_SetWindowSize(v.window, bounds.w, bounds.h);
    } else if (SDL_SetWindowFullscreen(v.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      return;
    }
  } else {
    if (w.borderlessFullscreen) {
      SDL_SetWindowBordered(v.window, SDL_TRUE);
    } else {
      SDL_SetWindowFullscreen(v.window, 0);
    }
    SDL_SetWindowSize(v.window, v.frame->width, v.frame->height);
    SDL_SetWindowPosition(v.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  w.desktopFullscreen = on;
  present();
}

}  // namespace

void present() {
  Video& v = video();
  if (!v.renderer || !v.frame) return;
  SDL_UpdateTexture(v.texture, nullptr, v.frame->pixels, v.frame->width * 4);
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  SDL_RenderClear(v.renderer);  // the whole window, borders included
  SDL_RenderCopy(v.renderer, v.texture, nullptr, nullptr);
  SDL_RenderPresent(v.renderer);
}

void toggleFullscreen() {
  setDesktopFullscreen(!win().desktopFullscreen);
}

void destroyWindow() {
  Video& v = video();
  if (v.texture) SDL_DestroyTexture(v.texture);
  if (v.renderer) SDL_DestroyRenderer(v.renderer);
  if (v.window) SDL_DestroyWindow(v.window);
  platDestroyImage(v.frame);
  v.texture = nullptr;
  v.renderer = nullptr;
  v.window = nullptr;
  v.frame = nullptr;
  win().desktopFullscreen = false;
  win().borderlessFullscreen = false;
}

}  // namespace sdlplat

using namespace sdlplat;

int32_t platOpenWindow(int32_t width, int32_t height, int32_t fullscreen) {
  Video& v = video();
  Window& w = win();
  destroyWindow();
  if (!v.on || width <= 0 || height <= 0) return 0;

  // A plain software framebuffer: GL in software costs a core and a hundred megabytes here.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
  v.window = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, flags);
  if (!v.window && fullscreen) {
    v.window = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  if (v.window) {
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
    if (!v.renderer) v.renderer = SDL_CreateRenderer(v.window, -1, 0);
  }
  if (v.renderer) {
    v.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
  }
  if (v.texture) v.frame = platCreateImage(width, height, kBlack);
  if (!v.frame || SDL_RenderSetLogicalSize(v.renderer, width, height) != 0 ||
      SDL_RenderSetIntegerScale(v.renderer, SDL_TRUE) != 0) {
    std::fprintf(stderr, "window failed to open: %s\n", SDL_GetError());
    destroyWindow();
    return 0;
  }
  SDL_SetWindowMinimumSize(v.window, width, height);
  // Windowed, the game asks for priority: the new window comes to the front with the focus.
  if (!fullscreen) SDL_RaiseWindow(v.window);
  w.desktopFullscreen = fullscreen != 0;  // so F11 leaves it for a window
  SDL_ShowCursor(v.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  w.consoleRow = 0;
  present();
  pumpEvents();
  return -1;
}

void platCloseWindow() {
  destroyWindow();
  pumpEvents();
}

void platSetWindowTitle(const char* title) {
  Window& w = win();
  w.title = title ? title : "";
  if (video().window) SDL_SetWindowTitle(video().window, w.title.c_str());
}

PlatImage* platLockWindow() {
  return video().frame;
}

void platUnlockWindow() {
  present();
  pumpEvents();
}

void platPrintLine(const char* text) {
  Window& w = win();
  const std::string line = text ? text : "";
  std::fprintf(stderr, "%s\n", line.c_str());
  PlatImage* f = video().frame;
  if (!f) return;
  // Like a console: one row of 8 pixels per line, wrapped at the window's edge, scrolling up
  // when the bottom is reached.
  const int32_t rows = f->height / 8, columns = f->width / 8;
  if (rows <= 0 || columns <= 0) return;
  size_t start = 0;
  do {
    if (w.consoleRow >= rows) {
      const size_t rowPixels = static_cast<size_t>(f->width) * 8;
      const size_t total = static_cast<size_t>(f->width) * f->height;
      std::memmove(f->pixels, f->pixels + rowPixels, (total - rowPixels) * sizeof(uint32_t));
      w.consoleRow = rows - 1;
    }
    const int32_t y = w.consoleRow * 8;
    platFillBox(f, 0, y, f->width - 1, y + 7, kBlack);
    platDrawText(f, 0, y, line.substr(start, static_cast<size_t>(columns)).c_str());
    ++w.consoleRow;
    start += static_cast<size_t>(columns);
  } while (start < line.size());
  present();
  pumpEvents();
}
