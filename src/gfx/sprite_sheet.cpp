// The image store: sprite sheets loaded once by name, their frame arithmetic and drawing.
#include "gfx/sprite_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "base/content_budget.h"
#include "base/plain_name.h"
#include "base/regular_file.h"
#include "gfx/blenders.h"
#include "gfx/bmp.h"
#include "gfx/screen.h"

namespace {

// Why a sheet was refused, for the line that reports it; none for a plain failed load.
std::string why(CFileReadError error) {
  return error == kReadTooLarge ? "(" + fileReadReason(error, kBmpFileCap) + ")" : "";
}

void failedToLoad(const std::string& name, const std::string& reason = std::string()) {
  platPrintLine((escapedText(name) + " failed to load! " + reason).c_str());
  platSleep(500);
}

// The sheet's pixels and size from the decoder, the file read once. A file that is missing, no
// regular file, too large, or no bitmap the decoder takes whole (pixels missing or cut short,
// PNG or JPEG inside, a depth it lacks) gives no sheet at all: the same as a missing file.
PlatImage* decodeSheet(const std::string& name, const std::string& path) {
  std::vector<uint8_t> bytes;
  const CFileReadError error = readRegularFile(path, kBmpFileCap, bytes);
  if (error != kReadDone) {
    failedToLoad(name, why(error));
    return nullptr;
  }
  BmpPixels bitmap;
  if (!decodeBmp(bytes.data(), bytes.size(), bitmap)) {
    failedToLoad(name);
    return nullptr;
  }
  bytes = {};
  // The decoder takes no more pixels than a sheet may have (kBmpMaxPixels).
  const int64_t pixels = int64_t{bitmap.width} * bitmap.height;
  if (!contentReserve(pixels * 4)) {
    failedToLoad(name, "(" + contentBudgetReason() + ")");
    return nullptr;
  }
  PlatImage* image = platCreateImage(bitmap.width, bitmap.height, 0);
  if (!image) {
    contentRelease(pixels * 4);
    failedToLoad(name, "(out of memory)");
    return nullptr;
  }
  std::copy(bitmap.pixels.begin(), bitmap.pixels.end(), image->pixels);
  return image;
}

int64_t frameSide(int32_t shift) {
  return int64_t{1} << (shift & 31);
}

// Frames across the image, as a real number: a sheet narrower than a frame has a fraction of one.
double columnsOf(const CSpriteSheet* sheet) {
  return sheet->imageWidth / static_cast<double>(frameSide(sheet->frameWidthShift));
}

// The frame's rectangle of the image. A frame beyond the 32-bit range lies outside every image:
// clamping keeps it there.
PlatRect frameRect(const CSpriteSheet* sheet, IntPair frame) {
  const int64_t fw = frameSide(sheet->frameWidthShift);
  const int64_t fh = frameSide(sheet->frameHeightShift);
  const int64_t left = frame.x * fw, top = frame.y * fh;
  return PlatRect{static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                  static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                  static_cast<int32_t>(fw - 1), static_cast<int32_t>(fh - 1)};
}

int32_t toInt32(double v) {
  if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

PlatBlender blenderFor(int32_t mode) {
  switch (mode) {
    case kDrawInvert:
      return blendInvert;
    case kDrawBrighten:
      return blendBrighten;
    case kDrawGreyNoise:
      return blendGreyNoise;
    case kDrawRedNoise:
      return blendRedNoise;
    default:
      return nullptr;
  }
}

}  // namespace

CSpriteSheet* loadSheet(CScreen& screen, const std::string& name, int32_t frameWidthShift,
                        int32_t frameHeightShift) {
  for (int32_t i = 0; i < screen.imageCount; ++i) {
    if (screen.images[i].name == name) return screen.images[i].sheet;
  }

  if (!isPlainName(name)) {
    failedToLoad(name);
    return nullptr;
  }
  PlatImage* image = nullptr;
  try {
    image = decodeSheet(name, "Graphics/" + name + ".bmp");
  } catch (const std::bad_alloc&) {
    failedToLoad(name, "(out of memory)");
  }
  if (!image) return nullptr;
  const int32_t width = image->width, height = image->height;

  auto* sheet = new CSpriteSheet{frameWidthShift, frameHeightShift,           width, height,
                                 image,           int64_t{width} * height * 4};
  // A store that was never opened starts with its first slots here.
  if (screen.imageCapacity <= screen.imageCount) {
    screen.imageCapacity = screen.imageCount + 16;
  }
  screen.images.resize(static_cast<size_t>(screen.imageCapacity));
  screen.images[screen.imageCount] = CImageEntry{sheet, name};
  ++screen.imageCount;
  if (screen.imageCount == screen.imageCapacity) {
    screen.imageCapacity *= 2;
    screen.images.resize(static_cast<size_t>(screen.imageCapacity));
  }
  return sheet;
}

void releaseSheets(CScreen& screen) {
  const auto last = static_cast<size_t>(screen.imageCount);
  for (size_t i = 0; i <= last && i < screen.images.size(); ++i) {
    CImageEntry& entry = screen.images[i];
    if (entry.sheet) {
      contentRelease(entry.sheet->budgetBytes);
      platDestroyImage(entry.sheet->image);
      delete entry.sheet;
    }
    entry.sheet = nullptr;
    entry.name.clear();
  }
}

int32_t frameColumn(const CSpriteSheet* sheet, int32_t index) {
  if (!sheet) return 0;
  // Narrower than half a frame rounds to no column at all: the remainder is then taken by one.
  const auto columns = static_cast<int64_t>(std::nearbyint(columnsOf(sheet)));
  return static_cast<int32_t>(index % (columns == 0 ? 1 : columns));
}

int32_t frameRow(const CSpriteSheet* sheet, int32_t index) {
  if (!sheet) return 0;
  return toInt32(std::floor(index / columnsOf(sheet)));
}

int32_t frameIndex(const CSpriteSheet* sheet, int32_t column, int32_t row) {
  if (!sheet) return 0;
  return toInt32(std::nearbyint(row * columnsOf(sheet) + column));
}

void drawSprite(CScreen& screen, const CSpriteSheet* sheet, Vec2 position, IntPair frame,
                int32_t layer, int32_t mode) {
  if (!sheet) return;
  const int64_t fw = frameSide(sheet->frameWidthShift);
  const PlatRect rect = frameRect(sheet, frame);

  PlatImage* target = layer == kLayerMain ? screen.mainLayer : screen.spriteLayer;
  if (mode == kDrawTransparent) {
    platPut(target, position.x, position.y, sheet->image, &rect, kPutTransparent, nullptr, nullptr);
  } else if (PlatBlender blender = blenderFor(mode)) {
    platPut(target, position.x, position.y, sheet->image, &rect, kPutCustom, blender, nullptr);
  }

  if (layer > kLayerMain) {
    const double halfW = screen.width / 2.0, halfFrame = fw / 2.0;
    const double shadowX = halfW + (position.x + halfFrame - halfW) * 6.0 / 5.0 - halfFrame;
    platPut(screen.shadowLayer, shadowX, position.y + 16.0, sheet->image, &rect, kPutCustom,
            blendShadow, nullptr);
  }
}

void drawSpriteRow(CScreen& screen, const CSpriteSheet* sheet, Vec2 position, double step,
                   const IntPair* frames, int32_t count) {
  if (!sheet || !frames || count <= 0) return;
  // A map's row of tiles fits on the stack; a longer row is the odd caller's.
  constexpr int32_t kOnStack = 32;
  PlatRect onStack[kOnStack];
  std::vector<PlatRect> longer;
  PlatRect* rects = onStack;
  if (count > kOnStack) {
    longer.resize(static_cast<size_t>(count));
    rects = longer.data();
  }
  for (int32_t i = 0; i < count; ++i) rects[i] = frameRect(sheet, frames[i]);
  platPutRow(screen.mainLayer, position.x, position.y, step, sheet->image, rects, count);
}

void drawText(CScreen& screen, const std::string& text, IntPair position) {
  platDrawText(screen.spriteLayer, position.x, position.y, text.c_str());
}
