// The SDL2 platform's window: the picture copied straight into the window's own framebuffer
// (SDL's window surface, plain memory shared with the X server), or drawn there by the game
// when the window is the picture's size, and the console lines drawn into it.
//
// The picture keeps the size the game opened; the window around it may be resized, maximised or
// made fullscreen (F11), and the picture is then enlarged by the largest whole factor of its
// cells that fits (the game's playfield pixels: 3x of them in 1024 x 768), centred on black,
// nearest, on the window's real pixels. Where SDL has no framebuffer of the display's format
// (X at 30 bits, Wayland) or the window's pixels are finer than its points (HiDPI), the picture
// is enlarged the same way into a texture of the window's pixels that a renderer shows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/colours.h"
#include "base/console_rows.h"
#include "platform/sdl/state.h"

namespace sdlplat {

namespace {

struct Window {
  bool desktopFullscreen = false;     // F11
  bool borderlessFullscreen = false;  // ... done without a window manager
  std::string title;
  int32_t consoleRow = 0;
  // The enlargement of the last size: window column x shows picture column columns[x].
  Layout layout;
  std::vector<int32_t> columns;
  SDL_Renderer* renderer = nullptr;  // with its texture, where there is no window surface
  SDL_Texture* texture = nullptr;
  SDL_Surface* surface = nullptr;  // the one the layout was made for, and its size in pixels
  int32_t surfaceWidth = 0, surfaceHeight = 0;
  // At one window pixel per picture pixel the window surface can be the picture itself: the
  // game then draws straight into the display's memory, and the frame waits unused until the
  // size changes. `inSurface` is the frame's size over the surface's pixels.
  bool surfaceFitsPicture = false;
  bool pictureInSurface = false;
  PlatImage inSurface;
  // Where the display's format is not 0x00RRGGBB in 32 bits, or for the texture: the window's
  // pixels in ours, of which only the picture's rectangle is converted or sent to the texture.
  // Never used on an X server of 24 or 32 bits.
  std::vector<uint32_t> staging;
  // At 15 and 16 bits the picture in the display's format, enlarged from there: a quarter of
  // the conversions and half the bytes of converting the enlargement.
  std::vector<uint16_t> sixteen;
};

Window& win() {
  static Window w;
  return w;
}

// The picture into the window's pixels (rows of `pitch` bytes) at the layout, cut at the
// window's edges. A window row that shows the same picture row as the one above it is a copy of
// that one; at one window pixel per picture pixel rows are copied whole.
template <typename Pixel>
void showPicture(const Pixel* pixels, int32_t pictureWidth, int32_t cell, const Layout& layout,
                 const std::vector<int32_t>& columns, int32_t windowWidth, int32_t windowHeight,
                 uint8_t* target, size_t pitch) {
  const int32_t x0 = std::max(0, -layout.x), x1 = std::min(layout.width, windowWidth - layout.x);
  const int32_t y0 = std::max(0, -layout.y), y1 = std::min(layout.height, windowHeight - layout.y);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t n = static_cast<size_t>(x1 - x0);
  const bool plain = layout.factor == cell;
  const Pixel* lastSource = nullptr;
  Pixel* lastRow = nullptr;
  for (int32_t y = y0; y < y1; ++y) {
    const Pixel* source = pixels + static_cast<size_t>(y * cell / layout.factor) * pictureWidth;
    auto* row = reinterpret_cast<Pixel*>(target + static_cast<size_t>(layout.y + y) * pitch) +
                layout.x + x0;
    if (source == lastSource) {
      std::memcpy(row, lastRow, n * sizeof(Pixel));
    } else if (plain) {
      std::memcpy(row, source + x0, n * sizeof(Pixel));
    } else {
      const int32_t* column = columns.data() + x0;
      for (size_t x = 0; x < n; ++x) row[x] = source[column[x]];
    }
    lastSource = source;
    lastRow = row;
  }
}

// 0x00RRGGBB to 16-bit 5-6-5 or 15-bit 5-5-5, keeping each channel's top bits as SDL's own
// conversion does, in a loop the compiler vectorises: with SDL's general conversion a
// fullscreen game at 16 bits took three times the CPU.
void toSixteenBits(const uint32_t* from, size_t fromPitch, uint8_t* to, size_t toPitch,
                   int32_t width, int32_t height, bool sixBitGreen) {
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* source = from + static_cast<size_t>(y) * fromPitch;
    auto* target = reinterpret_cast<uint16_t*>(to + static_cast<size_t>(y) * toPitch);
    if (sixBitGreen) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = source[x];
        target[x] = static_cast<uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x1F));
      }
    } else {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = source[x];
        target[x] = static_cast<uint16_t>((p >> 9 & 0x7C00) | (p >> 6 & 0x03E0) | (p >> 3 & 0x1F));
      }
    }
  }
}

size_t pictureBytes(const PlatImage& picture) {
  return static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) *
         sizeof(uint32_t);
}

// The picture back from the window surface into the frame, before the surface goes.
void keepPicture() {
  Window& w = win();
  if (!w.pictureInSurface) return;
  std::memcpy(video().frame->pixels, w.inSurface.pixels, pictureBytes(*video().frame));
  w.pictureInSurface = false;
}

// Called before SDL is asked for the window surface: once the window's size has changed, the
// next ask frees the old surface, so a picture in it is kept first.
void watchSize() {
  Video& v = video();
  Window& w = win();
  if (!w.pictureInSurface) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(v.window, &width, &height);
  if (v.sizeChanged || width != w.surfaceWidth || height != w.surfaceHeight) keepPicture();
}

// Where the game draws the picture: the window surface when it fits, else the frame.
PlatImage* picture() {
  Video& v = video();
  Window& w = win();
  if (!v.frame) return nullptr;
  watchSize();
  if (v.sizeChanged || !w.surfaceFitsPicture) {
    keepPicture();
    return v.frame;
  }
  if (!w.pictureInSurface) {
    std::memcpy(w.surface->pixels, v.frame->pixels, pictureBytes(*v.frame));
    w.inSurface =
        PlatImage{v.frame->width, v.frame->height, static_cast<uint32_t*>(w.surface->pixels)};
    w.pictureInSurface = true;
  }
  return &w.inSurface;
}

bool onX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "x11") == 0;
}

// Under X without a window manager nobody acts on SDL's fullscreen request and the picture
// breaks. Whether the manager frames the window says nothing (i3 and Xwayland's do not, and act
// on the request all the same). Elsewhere SDL's own fullscreen is the right one (Wayland, for
// one, lets no window place itself).
bool windowManagerPresent(SDL_Window* window) {
  return !onX11() || x11WindowManagerRuns(window);
}

void setDesktopFullscreen(bool on) {
  Video& v = video();
  Window& w = win();
  if (!v.window || on == w.desktopFullscreen) return;
  keepPicture();  // the surface goes with the size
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

// X's own framebuffer (shared memory) wherever SDL has a surface format for the window: SDL
// would otherwise put the surface on GL, which in software costs a core and a hundred megabytes
// here. SDL decides that once, at the first surface, so the format is asked of the window before
// it has one. Elsewhere a renderer of SDL's choosing.
bool openPresentation(SDL_Window* window) {
  Window& w = win();
  int pointsWide = 0, pointsHigh = 0, pixelsWide = 0, pixelsHigh = 0;
  SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
  SDL_GetWindowSizeInPixels(window, &pixelsWide, &pixelsHigh);
#ifdef __EMSCRIPTEN__
  // A page's 2D canvas: WebGL would need a GPU, or its slow software stand-in.
  const bool framebuffer = true;
#else
  const bool framebuffer = onX11() && SDL_GetWindowPixelFormat(window) != SDL_PIXELFORMAT_UNKNOWN &&
                           pointsWide == pixelsWide && pointsHigh == pixelsHigh;
#endif
  if (framebuffer) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_GetWindowSurface(window) != nullptr;
  }
  w.renderer = SDL_CreateRenderer(window, -1, 0);
  // Without one, SDL's own surface is the last try, and its failure says why best.
  return w.renderer || SDL_GetWindowSurface(window);
}

}  // namespace

Layout layoutFor(const Video& v, int32_t windowWidth, int32_t windowHeight) {
  Layout l;
  if (!v.frame) return l;
  const int32_t cell = v.cell;
  const int32_t cellsWide = v.frame->width / cell, cellsHigh = v.frame->height / cell;
  l.factor = std::max(1, std::min(windowWidth / cellsWide, windowHeight / cellsHigh));
  l.width = cellsWide * l.factor;
  l.height = cellsHigh * l.factor;
  l.x = (windowWidth - l.width) / 2;
  l.y = (windowHeight - l.height) / 2;
  return l;
}

void present(bool whole) {
  Video& v = video();
  Window& w = win();
  if (!v.window || !v.frame) return;
  watchSize();
  // Where the picture goes: the window surface, or the texture of the window's pixels.
  SDL_Surface* surface = nullptr;
  int32_t width = 0, height = 0;
  bool direct = false;       // straight into the surface, 0x00RRGGBB
  bool sixteenBits = false;  // straight into the surface, 5-6-5 or 5-5-5
  if (w.renderer) {
    int pixelsWide = 0, pixelsHigh = 0;
    if (SDL_GetRendererOutputSize(w.renderer, &pixelsWide, &pixelsHigh) != 0 || pixelsWide <= 0 ||
        pixelsHigh <= 0) {
      return;
    }
    width = pixelsWide;
    height = pixelsHigh;
    if (!w.texture || width != w.surfaceWidth || height != w.surfaceHeight) {
      if (w.texture) SDL_DestroyTexture(w.texture);
      w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
      if (!w.texture) return;
      v.sizeChanged = true;
    }
  } else {
    surface = SDL_GetWindowSurface(v.window);
    if (!surface) return;
    width = surface->w;
    height = surface->h;
    const SDL_PixelFormat* f = surface->format;
    direct =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
    sixteenBits = f->format == SDL_PIXELFORMAT_RGB565 || f->format == SDL_PIXELFORMAT_RGB555;
    if (surface != w.surface || width != w.surfaceWidth || height != w.surfaceHeight) {
      v.sizeChanged = true;
    }
  }
  const size_t windowPixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const bool staged = !direct && !sixteenBits;
  if (staged && w.staging.size() != windowPixels) v.sizeChanged = true;
  if (v.sizeChanged) {
    w.surface = surface;
    w.surfaceWidth = width;
    w.surfaceHeight = height;
    w.layout = layoutFor(v, width, height);
    w.columns.resize(static_cast<size_t>(w.layout.width));
    for (int32_t x = 0; x < w.layout.width; ++x) {
      w.columns[static_cast<size_t>(x)] = x * v.cell / w.layout.factor;
    }
    if (staged) {
      w.staging.assign(windowPixels, kBlack);
    } else {
      std::vector<uint32_t>().swap(w.staging);
    }
    if (surface) SDL_FillRect(surface, nullptr, 0);  // the borders, once for this size
    w.surfaceFitsPicture = direct && !SDL_MUSTLOCK(surface) && w.layout.factor == v.cell &&
                           width == v.frame->width && height == v.frame->height &&
                           static_cast<size_t>(surface->pitch) == v.frame->width * sizeof(uint32_t);
    w.pictureInSurface = false;
    v.sizeChanged = false;
    whole = true;
  }
  if (w.pictureInSurface) {
    SDL_UpdateWindowSurface(v.window);  // it is the picture, whole
    return;
  }
  if (surface && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (sixteenBits) {
    const PlatImage& f = *v.frame;
    w.sixteen.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    toSixteenBits(f.pixels, static_cast<size_t>(f.width),
                  reinterpret_cast<uint8_t*>(w.sixteen.data()),
                  static_cast<size_t>(f.width) * sizeof(uint16_t), f.width, f.height,
                  surface->format->format == SDL_PIXELFORMAT_RGB565);
    showPicture(w.sixteen.data(), f.width, v.cell, w.layout, w.columns, width, height,
                static_cast<uint8_t*>(surface->pixels), static_cast<size_t>(surface->pitch));
  } else {
    uint8_t* target = direct ? static_cast<uint8_t*>(surface->pixels)
                             : reinterpret_cast<uint8_t*>(w.staging.data());
    const size_t pitch = direct ? static_cast<size_t>(surface->pitch)
                                : static_cast<size_t>(width) * sizeof(uint32_t);
    showPicture(v.frame->pixels, v.frame->width, v.cell, w.layout, w.columns, width, height, target,
                pitch);
  }
  // The picture's rectangle within the window: all that changes from frame to frame.
  const int32_t left = std::max(0, w.layout.x), top = std::max(0, w.layout.y);
  const SDL_Rect shown = {left, top, std::min(width, w.layout.x + w.layout.width) - left,
                          std::min(height, w.layout.y + w.layout.height) - top};
  if (shown.w <= 0 || shown.h <= 0) {
    if (surface && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return;
  }
  const size_t shownOffset = static_cast<size_t>(top) * static_cast<size_t>(width) + left;
  if (w.renderer) {
    const SDL_Rect all = {0, 0, width, height};
    const SDL_Rect& sent = whole ? all : shown;
    SDL_UpdateTexture(w.texture, &sent,
                      w.staging.data() + static_cast<size_t>(sent.y) * width + sent.x, width * 4);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
    return;
  }
  if (staged) {
    // The borders stay black from the fill: only the picture is converted.
    const SDL_PixelFormat* f = surface->format;
    SDL_ConvertPixels(shown.w, shown.h, SDL_PIXELFORMAT_ARGB8888, w.staging.data() + shownOffset,
                      width * 4, f->format,
                      static_cast<uint8_t*>(surface->pixels) +
                          static_cast<size_t>(top) * surface->pitch +
                          static_cast<size_t>(left) * f->BytesPerPixel,
                      surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // Only the picture goes to the display, unless it lost the borders too.
  if (whole) {
    SDL_UpdateWindowSurface(v.window);
  } else {
    SDL_UpdateWindowSurfaceRects(v.window, &shown, 1);
  }
}

void toggleFullscreen() {
#ifdef __EMSCRIPTEN__
  if (webToggleFullscreen()) return;
#endif
  setDesktopFullscreen(!win().desktopFullscreen);
}

void destroyWindow() {
  Video& v = video();
  Window& w = win();
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  w.texture = nullptr;
  w.renderer = nullptr;
  std::vector<uint32_t>().swap(w.staging);
  std::vector<uint16_t>().swap(w.sixteen);
  if (v.window) SDL_DestroyWindow(v.window);
  platDestroyImage(v.frame);
  v.window = nullptr;
  v.frame = nullptr;
  v.sizeChanged = true;
  win().surface = nullptr;
  win().surfaceFitsPicture = false;
  win().pictureInSurface = false;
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

  // On HiDPI desktops the window's pixels, not the compositor's smoothing of its points.
  const Uint32 flags =
      (fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE) | SDL_WINDOW_ALLOW_HIGHDPI;
  v.window = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, flags);
  if (!v.window && fullscreen) {
    v.window =
        SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
  }
  if (v.window && openPresentation(v.window)) v.frame = platCreateImage(width, height, kBlack);
  if (!v.frame) {
    const std::string why = SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    const int32_t depth = v.window ? x11Depth(v.window) : 0;
    std::fprintf(stderr, "maruk: the window failed to open (%s video%s): %s\n",
                 driver ? driver : "no",
                 depth > 0 ? (", a display of " + std::to_string(depth) + " bits").c_str() : "",
                 why.empty() ? "SDL gave no reason" : why.c_str());
    destroyWindow();
    return 0;
  }
  SDL_SetWindowMinimumSize(v.window, width, height);
  // Windowed, the game asks for priority: the new window comes to the front with the focus.
  if (!fullscreen) SDL_RaiseWindow(v.window);
  w.desktopFullscreen = fullscreen != 0;  // so F11 leaves it for a window
  SDL_ShowCursor(v.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  w.consoleRow = 0;
  v.cell = 1;
  v.sizeChanged = true;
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

void platSetFullscreen(int32_t on) {
  setDesktopFullscreen(on != 0);
}

void platSetWindowIcon(const PlatImage* icon) {
  Video& v = video();
  if (!v.window || !icon || !icon->pixels || icon->width <= 0 || icon->height <= 0) return;
  std::vector<uint32_t> argb(icon->pixels,
                             icon->pixels + static_cast<size_t>(icon->width) * icon->height);
  for (uint32_t& p : argb) p = isMagenta(p) ? 0 : p | 0xFF000000u;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      argb.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(v.window, surface);  // copied into the window's property at once
  SDL_FreeSurface(surface);
}

void platSetPictureCell(int32_t pixels) {
  Video& v = video();
  const int32_t cell =
      pixels > 1 && v.frame && v.frame->width % pixels == 0 && v.frame->height % pixels == 0
          ? pixels
          : 1;
  if (cell == v.cell) return;
  v.cell = cell;
  v.sizeChanged = true;
}

PlatImage* platLockWindow() {
  return picture();
}

// The window surface is read by the X server (shared memory) or uploaded by SDL, never read back
// by the game: when the game draws straight into it, what a plain store would fetch is wasted.
int32_t platWindowIsDisplayMemory() {
  return win().pictureInSurface ? -1 : 0;
}

void platUnlockWindow() {
  present();
  pumpIfStale();
}

void platPrintLine(const char* text) {
  Window& w = win();
  const std::string line = text ? text : "";
  std::fprintf(stderr, "%s\n", line.c_str());
  PlatImage* f = picture();
  if (!f) return;
  // Like a console: one row of 8 pixels per line, broken at spaces to fit the window, scrolling
  // up when the bottom is reached.
  const int32_t rows = f->height / 8, columns = f->width / 8;
  if (rows <= 0 || columns <= 0) return;
  for (const std::string& row : consoleRows(line, columns)) {
    if (w.consoleRow >= rows) {
      const size_t rowPixels = static_cast<size_t>(f->width) * 8;
      const size_t total = static_cast<size_t>(f->width) * f->height;
      std::memmove(f->pixels, f->pixels + rowPixels, (total - rowPixels) * sizeof(uint32_t));
      w.consoleRow = rows - 1;
    }
    const int32_t y = w.consoleRow * 8;
    platFillBox(f, 0, y, f->width - 1, y + 7, kBlack);
    platDrawText(f, 0, y, row.c_str());
    ++w.consoleRow;
  }
  present();
  pumpEvents();
}
