// Software images shared by every platform implementation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/loop_clones.h"
#include "gfx/blenders.h"
#include "gfx/platform.h"

namespace {

// Rows are run in blocks of 16 pixels: a loop of known length is one GCC vectorises at -O2.
constexpr int64_t kBlock = 16;

// A rule is its pixel function and, where blocks that it leaves as they are should be passed
// over, the test for a source pixel that leaves the target as it is.
template <uint32_t (*apply)(uint32_t, uint32_t), bool (*keeps)(uint32_t) = nullptr>
struct PixelRule {
  static uint32_t pixel(uint32_t s, uint32_t d) { return apply(s, d); }
  static constexpr bool kPassesOver = keeps != nullptr;
  static bool keepsTarget(uint32_t s) {
    if constexpr (kPassesOver) return keeps(s);
    return false;
  }
};

bool notAShadowMark(uint32_t s) {
  return s != 0;
}

// The sprite rules blend every block, even one whose pixels all leave the target as it is: a
// test that passed such blocks over branched on the ragged edges of sprites, guessed wrong
// there, and cost the game more at the menu than the blending it saved. The compositor runs over
// a whole shadow layer, mostly empty, where passing over wins.
using TransparentRule = PixelRule<blend::transparent>;
using ShadowCompositorRule = PixelRule<blend::shadowCompositor, notAShadowMark>;
using ShadowRule = PixelRule<blend::shadow>;
using InvertRule = PixelRule<blend::invert>;
using BrightenRule = PixelRule<blend::brighten>;

template <typename Rule>
[[gnu::always_inline]] inline void blendRow(uint32_t* __restrict d, const uint32_t* __restrict s,
                                            int64_t n) {
  int64_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    if constexpr (Rule::kPassesOver) {
      uint32_t changes = 0;
      BLOCK_LOOP
      for (int64_t k = 0; k < kBlock; ++k) changes |= Rule::keepsTarget(s[i + k]) ? 0u : 1u;
      if (changes == 0) continue;
    }
    BLOCK_LOOP
    for (int64_t k = 0; k < kBlock; ++k) d[i + k] = Rule::pixel(s[i + k], d[i + k]);
  }
  for (; i < n; ++i) d[i] = Rule::pixel(s[i], d[i]);
}

template <typename Rule>
[[gnu::always_inline]] inline void blendRows(uint32_t* d, int64_t dStride, const uint32_t* s,
                                             int64_t sStride, int64_t w, int64_t h) {
  // Tiles, bullets and options are 16 pixels wide: a row of known width is one straight run.
  if (w == kBlock) {
    for (int64_t row = 0; row < h; ++row) {
      blendRow<Rule>(d + row * dStride, s + row * sStride, kBlock);
    }
  } else {
    for (int64_t row = 0; row < h; ++row) blendRow<Rule>(d + row * dStride, s + row * sStride, w);
  }
}

inline void fillRow(uint32_t* __restrict d, int64_t n, uint32_t colour) {
  int64_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    BLOCK_LOOP
    for (int64_t k = 0; k < kBlock; ++k) d[i + k] = colour;
  }
  for (; i < n; ++i) d[i] = colour;
}

// The pixel rules that run as whole-row loops.
enum class RowRule { kTransparent, kShadowCompositor, kShadow, kInvert, kBrighten };

// Built for AVX2 too: without it the game took 4 to 5 % more CPU at the menu and in play.
LOOP_CLONES void runRule(RowRule rule, uint32_t* d, int64_t dStride, const uint32_t* s,
                         int64_t sStride, int64_t w, int64_t h) {
  switch (rule) {
    case RowRule::kTransparent:
      blendRows<TransparentRule>(d, dStride, s, sStride, w, h);
      break;
    case RowRule::kShadowCompositor:
      blendRows<ShadowCompositorRule>(d, dStride, s, sStride, w, h);
      break;
    case RowRule::kShadow:
      blendRows<ShadowRule>(d, dStride, s, sStride, w, h);
      break;
    case RowRule::kInvert:
      blendRows<InvertRule>(d, dStride, s, sStride, w, h);
      break;
    case RowRule::kBrighten:
      blendRows<BrightenRule>(d, dStride, s, sStride, w, h);
      break;
  }
}

void fillRows(uint32_t* d, int64_t stride, int64_t w, int64_t h, uint32_t colour) {
  for (int64_t row = 0; row < h; ++row) fillRow(d + row * stride, w, colour);
}

enum class Noise { kGrey, kRed };

template <Noise kind>
inline uint32_t noisePixel(uint32_t s, uint32_t d, double r) {
  return kind == Noise::kGrey ? blend::greyNoise(s, d, r) : blend::redNoise(s, d, r);
}

// The noise blenders draw one number per covered pixel, row by row, left to right: here a row's
// worth at a time.
template <Noise kind>
inline void noiseRows(uint32_t* d, int64_t dStride, const uint32_t* s, int64_t sStride, int64_t w,
                      int64_t h) {
  constexpr int64_t kChunk = 256;
  double r[kChunk];
  for (int64_t row = 0; row < h; ++row) {
    uint32_t* to = d + row * dStride;
    const uint32_t* from = s + row * sStride;
    for (int64_t x = 0; x < w; x += kChunk) {
      const int64_t n = w - x < kChunk ? w - x : kChunk;
      platRandoms(r, n);
      for (int64_t i = 0; i < n; ++i) to[x + i] = noisePixel<kind>(from[x + i], to[x + i], r[i]);
    }
  }
}

void greyNoiseRows(uint32_t* d, int64_t dStride, const uint32_t* s, int64_t sStride, int64_t w,
                   int64_t h) {
  noiseRows<Noise::kGrey>(d, dStride, s, sStride, w, h);
}
void redNoiseRows(uint32_t* d, int64_t dStride, const uint32_t* s, int64_t sStride, int64_t w,
                  int64_t h) {
  noiseRows<Noise::kRed>(d, dStride, s, sStride, w, h);
}

// The blenders whose rule is known run as whole-row loops, the rest pixel by pixel through the
// pointer. false when the blender is not one of them.
bool blendKnown(PlatBlender blender, uint32_t* d, int64_t dStride, const uint32_t* s,
                int64_t sStride, int64_t w, int64_t h) {
  RowRule rule;
  if (blender == blendShadowCompositor) {
    rule = RowRule::kShadowCompositor;
  } else if (blender == blendShadow) {
    rule = RowRule::kShadow;
  } else if (blender == blendInvert) {
    rule = RowRule::kInvert;
  } else if (blender == blendBrighten) {
    rule = RowRule::kBrighten;
  } else if (blender == blendGreyNoise) {
    greyNoiseRows(d, dStride, s, sStride, w, h);
    return true;
  } else if (blender == blendRedNoise) {
    redNoiseRows(d, dStride, s, sStride, w, h);
    return true;
  } else {
    return false;
  }
  runRule(rule, d, dStride, s, sStride, w, h);
  return true;
}

// Round to nearest, halves away from zero, without overflowing on absurd coordinates.
int64_t roundCoordinate(double v) {
  if (!(v > -1e9)) return -1000000000;  // also catches NaN
  if (v > 1e9) return 1000000000;
  // What llround gives, without the call: below 2^52 the fraction v - trunc(v) is exact.
  const auto whole = static_cast<int64_t>(v);
  const double fraction = v - static_cast<double>(whole);
  return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

// What of a put lands on the target: the source rectangle clipped to the source image and then
// to the target, w x h pixels from (sx, sy) to (dx, dy). Nothing when w or h is not positive.
struct Clip {
  int64_t sx = 0, sy = 0, w = 0, h = 0, dx = 0, dy = 0;
};

[[gnu::always_inline]] inline Clip clipPut(const PlatImage* target, double x, double y,
                                           const PlatImage* source, const PlatRect* sourceRect) {
  Clip c;
  c.w = source->width;
  c.h = source->height;
  if (sourceRect) {
    c.sx = sourceRect->x;
    c.sy = sourceRect->y;
    c.w = static_cast<int64_t>(sourceRect->w1) + 1;
    c.h = static_cast<int64_t>(sourceRect->h1) + 1;
  }
  c.dx = roundCoordinate(x);
  c.dy = roundCoordinate(y);
  // One axis: a start before 0 on one side moves both starts on and shortens the run.
  const auto clipStart = [](int64_t& start, int64_t& other, int64_t& length) {
    if (start >= 0) return;
    other -= start;
    length += start;
    start = 0;
  };
  clipStart(c.sx, c.dx, c.w);
  clipStart(c.sy, c.dy, c.h);
  if (c.sx + c.w > source->width) c.w = source->width - c.sx;
  if (c.sy + c.h > source->height) c.h = source->height - c.sy;
  clipStart(c.dx, c.sx, c.w);
  clipStart(c.dy, c.sy, c.h);
  if (c.dx + c.w > target->width) c.w = target->width - c.dx;
  if (c.dy + c.h > target->height) c.h = target->height - c.dy;
  if (c.w <= 0 || c.h <= 0) c.w = c.h = 0;
  return c;
}

// The puts of a row are clipped and walked in groups of this many.
constexpr int32_t kRowGroup = 32;

// A group of transparent puts (count <= kRowGroup), walked along the target's rows [top,
// bottom): in each row the puts come in their order, so a pixel two of them cover ends as the
// later one leaves it.
void transparentRowOfPuts(uint32_t* t, int64_t tStride, const uint32_t* s, int64_t sStride,
                          const Clip* clips, int32_t count, int64_t top, int64_t bottom) {
  // Whole tiles, every put 16 wide over the same rows: no row test, and a straight run each.
  bool tiles = true;
  for (int32_t i = 0; i < count; ++i) {
    tiles = tiles && clips[i].w == kBlock && clips[i].dy == top && clips[i].h == bottom - top;
  }
  if (tiles) {
    const uint32_t* from[kRowGroup];
    for (int32_t i = 0; i < count; ++i) from[i] = s + clips[i].sy * sStride + clips[i].sx;
    for (int64_t row = 0; row < bottom - top; ++row) {
      uint32_t* line = t + (top + row) * tStride;
      for (int32_t i = 0; i < count; ++i) {
        blendRow<TransparentRule>(line + clips[i].dx, from[i] + row * sStride, kBlock);
      }
    }
    return;
  }
  for (int64_t row = top; row < bottom; ++row) {
    uint32_t* line = t + row * tStride;
    for (int32_t i = 0; i < count; ++i) {
      const Clip& c = clips[i];
      if (row < c.dy || row >= c.dy + c.h) continue;
      uint32_t* d = line + c.dx;
      const uint32_t* from = s + (c.sy + row - c.dy) * sStride + c.sx;
      if (c.w == kBlock) {
        blendRow<TransparentRule>(d, from, kBlock);
      } else {
        blendRow<TransparentRule>(d, from, c.w);
      }
    }
  }
}

// Pixels start on a cache line: a 16-pixel run (a tile's row, a bullet's) at a column that is a
// multiple of 16 then lies in one line instead of two, in the image and in one as wide.
constexpr std::align_val_t kPixelAlignment{64};

}  // namespace

PlatImage* platCreateImage(int32_t width, int32_t height, uint32_t fill) {
  if (width <= 0 || height <= 0) return nullptr;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* pixels = new (kPixelAlignment, std::nothrow) uint32_t[count];
  if (!pixels) return nullptr;
  auto* image = new (std::nothrow) PlatImage;
  if (!image) {
    ::operator delete[](pixels, kPixelAlignment);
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
  ::operator delete[](image->pixels, kPixelAlignment);
  delete image;
}

void platPut(PlatImage* target, double x, double y, const PlatImage* source,
             const PlatRect* sourceRect, PlatPutMode mode, PlatBlender blender, void* user) {
  if (!target || !source || !target->pixels || !source->pixels) return;
  if (mode == kPutCustom && !blender) return;
  const Clip c = clipPut(target, x, y, source, sourceRect);
  if (c.w <= 0 || c.h <= 0) return;
  const int64_t sx = c.sx, sy = c.sy, sw = c.w, sh = c.h, dx = c.dx, dy = c.dy;

  const int64_t sStride = source->width, tStride = target->width;
  const uint32_t* s = source->pixels + sy * sStride + sx;
  uint32_t* d = target->pixels + dy * tStride + dx;
  // An image put onto itself keeps the plain pixel order, where a row may read what it wrote.
  const bool sameImage = source->pixels == target->pixels;
  switch (mode) {
    case kPutCopy:
      for (int64_t row = 0; row < sh; ++row) {
        std::memmove(d + row * tStride, s + row * sStride, static_cast<size_t>(sw) * 4);
      }
      break;
    case kPutTransparent:
      if (!sameImage) {
        runRule(RowRule::kTransparent, d, tStride, s, sStride, sw, sh);
        break;
      }
      for (int64_t row = 0; row < sh; ++row) {
        for (int64_t i = 0; i < sw; ++i) {
          d[row * tStride + i] = blend::transparent(s[row * sStride + i], d[row * tStride + i]);
        }
      }
      break;
    case kPutCustom:
      if (!sameImage && blendKnown(blender, d, tStride, s, sStride, sw, sh)) break;
      for (int64_t row = 0; row < sh; ++row) {
        for (int64_t i = 0; i < sw; ++i) {
          d[row * tStride + i] = blender(s[row * sStride + i], d[row * tStride + i], user);
        }
      }
      break;
  }
}

void platPutRow(PlatImage* target, double x, double y, double step, const PlatImage* source,
                const PlatRect* sourceRects, int32_t count) {
  if (!target || !source || !target->pixels || !source->pixels || !sourceRects) return;
  if (source->pixels == target->pixels) {
    for (int32_t i = 0; i < count; ++i) {
      platPut(target, x + i * step, y, source, &sourceRects[i], kPutTransparent, nullptr, nullptr);
    }
    return;
  }
  // In groups, so that the clipped rectangles fit on the stack; a group's rows are all done
  // before the next group's, which keeps the order of the puts at every pixel.
  for (int32_t first = 0; first < count; first += kRowGroup) {
    const int32_t n = count - first < kRowGroup ? count - first : kRowGroup;
    Clip clips[kRowGroup];
    int64_t top = target->height, bottom = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t at = first + i;
      clips[i] = clipPut(target, x + at * step, y, source, &sourceRects[at]);
      if (clips[i].h == 0) continue;
      top = std::min(top, clips[i].dy);
      bottom = std::max(bottom, clips[i].dy + clips[i].h);
    }
    transparentRowOfPuts(target->pixels, target->width, source->pixels, source->width, clips, n,
                         top, bottom);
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
  if (right < left || bottom < top) return;
  // A box as wide as the image is one run of pixels.
  uint32_t* d = target->pixels + top * target->width + left;
  if (left == 0 && right == target->width - 1) {
    fillRows(d, 0, (bottom - top + 1) * target->width, 1, colour);
  } else {
    fillRows(d, target->width, right - left + 1, bottom - top + 1, colour);
  }
}
