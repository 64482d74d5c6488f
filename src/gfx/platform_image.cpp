// Software images shared by every platform implementation.
#include <cmath>
#include <cstring>
#include <new>

#include "gfx/platform.h"

namespace {

// Round to nearest, halves away from zero, without overflowing on absurd coordinates.
int64_t roundCoordinate(double v) {
  if (!(v > -1e9)) return -1000000000;  // also catches NaN
  if (v > 1e9) return 1000000000;
  return static_cast<int64_t>(std::llround(v));
}

}  // namespace

PlatImage* platCreateImage(int32_t width, int32_t height, uint32_t fill) {
  if (width <= 0 || height <= 0) return nullptr;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* pixels = new (std::nothrow) uint32_t[count];
  if (!pixels) return nullptr;
  auto* image = new (std::nothrow) PlatImage;
  if (!image) {
    delete[] pixels;
    return nullptr;
  }
  for (size_t i = 0; i < count; ++i) pixels[i] = fill;
  image->width = width;
  image->height = height;
  image->pixels = pixels;
  return image;
}

void platDestroyImage(PlatImage* image) {
  if (!image) return;
  delete[] image->pixels;
  delete image;
}

void platPut(PlatImage* target, double x, double y, const PlatImage* source,
             const PlatRect* sourceRect, PlatPutMode mode, PlatBlender blender, void* user) {
  if (!target || !source || !target->pixels || !source->pixels) return;
  if (mode == kPutCustom && !blender) return;

  // The source rectangle, clipped to the source image.
  int64_t sx = 0, sy = 0, sw = source->width, sh = source->height;
  if (sourceRect) {
    sx = sourceRect->x;
    sy = sourceRect->y;
    sw = static_cast<int64_t>(sourceRect->w1) + 1;
    sh = static_cast<int64_t>(sourceRect->h1) + 1;
  }
  int64_t dx = roundCoordinate(x), dy = roundCoordinate(y);
  if (sx < 0) {
    dx -= sx;
    sw += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    sh += sy;
    sy = 0;
  }
  if (sx + sw > source->width) sw = source->width - sx;
  if (sy + sh > source->height) sh = source->height - sy;

  // Then clipped to the target.
  if (dx < 0) {
    sx -= dx;
    sw += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    sh += dy;
    dy = 0;
  }
  if (dx + sw > target->width) sw = target->width - dx;
  if (dy + sh > target->height) sh = target->height - dy;
  if (sw <= 0 || sh <= 0) return;

  const int64_t sStride = source->width, tStride = target->width;
  for (int64_t row = 0; row < sh; ++row) {
    const uint32_t* s = source->pixels + (sy + row) * sStride + sx;
    uint32_t* d = target->pixels + (dy + row) * tStride + dx;
    switch (mode) {
      case kPutCopy:
        std::memcpy(d, s, static_cast<size_t>(sw) * sizeof(uint32_t));
        break;
      case kPutTransparent:
        for (int64_t i = 0; i < sw; ++i) {
          const uint32_t p = s[i];
          d[i] = isMagenta(p) ? d[i] : p;
        }
        break;
      case kPutCustom:
        for (int64_t i = 0; i < sw; ++i) d[i] = blender(s[i], d[i], user);
        break;
    }
  }
}

void platFillBox(PlatImage* target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t colour) {
  if (!target || !target->pixels) return;
  int64_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
  int64_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right >= target->width) right = target->width - 1;
  if (bottom >= target->height) bottom = target->height - 1;
  for (int64_t y = top; y <= bottom; ++y) {
    uint32_t* d = target->pixels + y * target->width;
    for (int64_t x = left; x <= right; ++x) d[x] = colour;
  }
}
