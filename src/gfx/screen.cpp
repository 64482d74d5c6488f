// The window, the playfield layers and the once-a-frame merge into the window.
#include "gfx/screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/colours.h"
#include "base/loop_clones.h"
#include "gfx/blenders.h"

namespace {

constexpr int32_t kStoreSlots = 16;

struct DisplayMode {
  int32_t width, height;
};
constexpr DisplayMode kFullscreenModes[] = {{640, 480},  {800, 600},   {1024, 768},
                                            {1440, 900}, {1680, 1050}, {1920, 1200}};

// Halves upwards; the differences are never negative.
int32_t halfRounded(int32_t v) {
  return (v + 1) / 2;
}

// Each pixel twice over, into a row and the row below it; n is a multiple of 16, and in blocks
// of 16 GCC vectorises it at -O2.
inline void doubleRow(uint32_t* __restrict target, uint32_t* __restrict below,
                      const uint32_t* __restrict source, size_t n) {
  for (size_t x = 0; x < n; x += 16) {
    BLOCK_LOOP
    for (size_t k = 0; k < 16; ++k) {
      const uint32_t p = source[x + k];
      target[2 * (x + k)] = p;
      target[2 * (x + k) + 1] = p;
      below[2 * (x + k)] = p;
      below[2 * (x + k) + 1] = p;
    }
  }
}

void doubleRows(uint32_t* target, const uint32_t* source, size_t width, size_t height) {
  const size_t tw = 2 * width;
  for (size_t y = 0; y < height; ++y) {
    uint32_t* row = target + 2 * y * tw;
    doubleRow(row, row + tw, source + y * width, width);
  }
}

// The same doubling written past the caches, for the display's memory: plain stores would first
// fetch each line from the display server's core, which read it last. Each target row is written
// whole before the one below it, so that every line fills in one go. Rows must start on 16 bytes.
// Without these streaming stores the game took a sixth more CPU at the menu, a quarter in play.
void doubleRowsPastCache(uint32_t* target, const uint32_t* source, size_t width, size_t height) {
#if defined(__SSE2__)
  const size_t tw = 2 * width;
  for (size_t y = 0; y < 2 * height; ++y) {
    uint32_t* row = target + y * tw;
    const uint32_t* from = source + y / 2 * width;
    for (size_t x = 0; x < width; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
      _mm_stream_si128(reinterpret_cast<__m128i*>(row + 2 * x), _mm_unpacklo_epi32(p, p));
      _mm_stream_si128(reinterpret_cast<__m128i*>(row + 2 * x + 4), _mm_unpackhi_epi32(p, p));
    }
  }
  _mm_sfence();  // the display server reads them next
#else
  doubleRows(target, source, width, height);
#endif
}

// Steps 1, 2 and 6 of the presentation in one pass: the pixel under a shadow mark halves, then a
// sprite pixel covers it, then both layers are clear again. Most of both layers is empty, and
// blocks already clear in both are passed over: they would neither change the picture nor the
// layers.
void mergeLayers(uint32_t* __restrict main, uint32_t* __restrict shadow,
                 uint32_t* __restrict sprite, size_t count) {
  constexpr size_t kBlock = 16;
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    uint32_t dirty = 0;
    BLOCK_LOOP
    for (size_t k = 0; k < kBlock; ++k) {
      dirty |= (shadow[i + k] ^ kMagenta) | (sprite[i + k] ^ kMagenta);
    }
    if (dirty == 0) continue;
    BLOCK_LOOP
    for (size_t k = 0; k < kBlock; ++k) {
      main[i + k] =
          blend::transparent(sprite[i + k], blend::shadowCompositor(shadow[i + k], main[i + k]));
      shadow[i + k] = kMagenta;
      sprite[i + k] = kMagenta;
    }
  }
  for (; i < count; ++i) {
    main[i] = blend::transparent(sprite[i], blend::shadowCompositor(shadow[i], main[i]));
    shadow[i] = kMagenta;
    sprite[i] = kMagenta;
  }
}

bool sameSize(const PlatImage* a, const PlatImage* b) {
  return a && b && a->pixels && b->pixels && a->width == b->width && a->height == b->height;
}

// The window's icon is the desktop icons' picture: the ship's first frame, the sheet's top-left
// cell. Without the sheet the window keeps the desktop's own icon.
void setShipIcon() {
  PlatImage* icon = platCreateImage(kShipIconSize, kShipIconSize, kMagenta);
  if (icon && platLoadBmp(kShipIconSheet, icon)) platSetWindowIcon(icon);
  platDestroyImage(icon);
}

}  // namespace

void initScreen(CScreen& screen, IntPair size, int32_t scale, int32_t fullscreen) {
  screen.width = size.x;
  screen.height = size.y;
  screen.scale = scale;
  screen.fullscreen = fullscreen;
}

int32_t openScreen(CScreen& screen) {
  const int32_t w = screen.width, h = screen.height;
  const int32_t ww = w * screen.scale, wh = h * screen.scale;
  if (screen.fullscreen != 0) {
    DisplayMode mode{ww, wh};
    for (const DisplayMode& m : kFullscreenModes) {
      if (m.width >= ww && m.height >= wh) {
        mode = m;
        break;
      }
    }
    screen.offsetX = halfRounded(mode.width - ww);
    screen.offsetY = halfRounded(mode.height - wh);
    if (!platOpenWindow(mode.width, mode.height, -1)) return 0;
  } else {
    screen.offsetX = 0;
    screen.offsetY = 0;
    if (!platOpenWindow(ww, wh, 0)) return 0;
    // The picture is the playfield enlarged, so a larger window may enlarge the playfield by
    // any whole factor, not only whole factors of the picture.
    if (screen.scale == 2 || screen.scale == 4) platSetPictureCell(screen.scale);
  }
  platSetWindowTitle(kWindowTitle);
  setShipIcon();

  screen.mainLayer = platCreateImage(w, h, kBlack);
  screen.spriteLayer = platCreateImage(w, h, kMagenta);
  screen.shadowLayer = platCreateImage(w, h, kMagenta);
  screen.doubledLayer = platCreateImage(2 * w, 2 * h, kBlack);
  screen.quadLayer = platCreateImage(4 * w, 4 * h, kBlack);

  screen.imageCapacity = kStoreSlots;
  screen.imageCount = 0;
  screen.images.assign(kStoreSlots, CImageEntry{});
  return -1;
}

void closeScreen(CScreen& screen) {
  releaseSheets(screen);
  screen.imageCapacity = 0;
  screen.imageCount = 0;
  std::vector<CImageEntry>().swap(screen.images);
  for (PlatImage** layer : {&screen.mainLayer, &screen.spriteLayer, &screen.shadowLayer,
                            &screen.doubledLayer, &screen.quadLayer}) {
    platDestroyImage(*layer);
    *layer = nullptr;
  }
  platCloseWindow();
}

void presentFrame(CScreen& screen) {
  PlatImage* main = screen.mainLayer;
  PlatImage* shadow = screen.shadowLayer;
  PlatImage* sprite = screen.spriteLayer;
  const bool merged = sameSize(main, shadow) && sameSize(main, sprite) &&
                      main->pixels != shadow->pixels && main->pixels != sprite->pixels &&
                      shadow->pixels != sprite->pixels;
  if (merged) {
    mergeLayers(main->pixels, shadow->pixels, sprite->pixels,
                static_cast<size_t>(main->width) * static_cast<size_t>(main->height));
  } else {
    platPut(main, 0, 0, shadow, nullptr, kPutCustom, blendShadowCompositor, nullptr);
    platPut(main, 0, 0, sprite, nullptr, kPutTransparent, nullptr, nullptr);
  }
  PlatImage* window = platLockWindow();
  if (screen.scale != 4 && window && screen.offsetX == 0 && screen.offsetY == 0 &&
      doublePixels(window, screen.mainLayer, platWindowIsDisplayMemory())) {
    // The window is the doubled layer's size and place: the doubling writes the picture
    // straight into it, and the copy of the doubled layer is saved.
  } else {
    doublePixels(screen.doubledLayer, screen.mainLayer);
    const PlatImage* shown = screen.doubledLayer;
    if (screen.scale == 4) {
      doublePixels(screen.quadLayer, screen.doubledLayer);
      shown = screen.quadLayer;
    }
    if (window) {
      platPut(window, screen.offsetX, screen.offsetY, shown, nullptr, kPutCopy, nullptr, nullptr);
    }
  }
  if (window) platUnlockWindow();
  if (!merged) {  // the merge left both layers clear already
    platFillBox(screen.spriteLayer, 0, 0, screen.width, screen.height, kMagenta);
    platFillBox(screen.shadowLayer, 0, 0, screen.width, screen.height, kMagenta);
  }
}

int32_t doublePixels(PlatImage* target, const PlatImage* source, int32_t pastCache) {
  if (!target || !source || !target->pixels || !source->pixels) return 0;
  if (target->width != 2 * source->width || target->height != 2 * source->height) return 0;
  if (target->width % 32 != 0 || source->width % 16 != 0) return 0;

  const auto width = static_cast<size_t>(source->width);
  const auto height = static_cast<size_t>(source->height);
  if (pastCache != 0 && reinterpret_cast<uintptr_t>(target->pixels) % 16 == 0) {
    doubleRowsPastCache(target->pixels, source->pixels, width, height);
  } else {
    doubleRows(target->pixels, source->pixels, width, height);
  }
  return -1;
}
