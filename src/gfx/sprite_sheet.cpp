// The image store: sprite sheets loaded once by name, their frame arithmetic and drawing.
#include "gfx/sprite_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "gfx/blenders.h"
#include "gfx/screen.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
// Far above any sheet the game draws; a header asking for more is broken, not a picture.
constexpr int64_t kMaxSheetSide = 16384;
constexpr int64_t kMaxSheetPixels = int64_t{4096} * 4096;

int32_t readLe32(const unsigned char* b) {
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}

// Width and height from the bitmap information header; false when the file has none.
bool readBitmapSize(const std::string& path, int32_t& width, int32_t& height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char header[26];
  const bool complete = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  if (!complete) return false;
  width = readLe32(header + 18);
  height = readLe32(header + 22);
  return true;
}

// Bitmaps stored top-down give their height negated; the pixels are as many rows either way.
bool usableSize(int32_t width, int32_t height, int64_t& rows) {
  rows = height < 0 ? -int64_t{height} : int64_t{height};
  return width > 0 && rows > 0 && width <= kMaxSheetSide && rows <= kMaxSheetSide &&
         width * rows <= kMaxSheetPixels;
}

void failedToLoad(const std::string& name) {
  platPrintLine((name + " failed to load! ").c_str());
  platSleep(500);
}

int64_t frameSide(int32_t shift) {
  return int64_t{1} << (shift & 31);
}

// Frames across the image, as a real number: a sheet narrower than a frame has a fraction of one.
double columnsOf(const CSpriteSheet* sheet) {
  return sheet->imageWidth / static_cast<double>(frameSide(sheet->frameWidthShift));
}

int32_t toInt32(double v) {
  if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

PlatBlender blenderFor(int32_t mode) {
  switch (mode) {
    case 1:
      return blendInvert;
    case 2:
      return blendBrighten;
    case 3:
      return blendGreyNoise;
    case 4:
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

  const std::string path = "Graphics/" + name + ".bmp";
  int32_t width = 0, height = 0;
  int64_t rows = 0;
  if (!readBitmapSize(path, width, height) || !usableSize(width, height, rows)) {
    failedToLoad(name);
    return nullptr;
  }
  PlatImage* image = platCreateImage(width, static_cast<int32_t>(rows), kBlack);
  if (!image) {
    failedToLoad(name);
    return nullptr;
  }
  // A file the decoder refuses still gives a (black) sheet of the size it claims.
  platLoadBmp(path.c_str(), image);

  auto* sheet = new CSpriteSheet{frameWidthShift, frameHeightShift, width, height, image};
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
  const int64_t fh = frameSide(sheet->frameHeightShift);
  const int64_t left = frame.x * fw, top = frame.y * fh;
  // A frame beyond the 32-bit range lies outside every image: clamping keeps it there.
  const PlatRect rect{static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(fw - 1), static_cast<int32_t>(fh - 1)};

  PlatImage* target = layer == 0 ? screen.mainLayer : screen.spriteLayer;
  if (mode == 0) {
    platPut(target, position.x, position.y, sheet->image, &rect, kPutTransparent, nullptr, nullptr);
  } else if (PlatBlender blender = blenderFor(mode)) {
    platPut(target, position.x, position.y, sheet->image, &rect, kPutCustom, blender, nullptr);
  }

  if (layer > 0) {
    const double halfW = screen.width / 2.0, halfFrame = fw / 2.0;
    const double shadowX = halfW + (position.x + halfFrame - halfW) * 6.0 / 5.0 - halfFrame;
    platPut(screen.shadowLayer, shadowX, position.y + 16.0, sheet->image, &rect, kPutCustom,
            blendShadow, nullptr);
  }
}

void drawText(CScreen& screen, const std::string& text, IntPair position) {
  platDrawText(screen.spriteLayer, position.x, position.y, text.c_str());
}
