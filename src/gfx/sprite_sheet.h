#pragma once
// Sprite sheets: BMP images cut into frames of 2^a x 2^b pixels, loaded once by name into the
// image store of the screen, and the two drawing operations.
//
// The store owns every sheet. loadSheet lends one out: the borrower (a prototype, an object, the
// menu) may keep the pointer until the screen is closed, and never frees it.

#include <cstdint>
#include <string>

#include "base/pairs.h"
#include "gfx/platform.h"

struct CScreen;

struct CSpriteSheet {
  int32_t frameWidthShift = 0;   // low 5 bits count
  int32_t frameHeightShift = 0;  // low 5 bits count
  int32_t imageWidth = 0;        // as read from the file
  int32_t imageHeight = 0;
  PlatImage* image = nullptr;
  int64_t budgetBytes = 0;  // taken from the content budget for the image, given back with it
};

struct CImageEntry {
  CSpriteSheet* sheet = nullptr;  // owned by the store; null in an empty slot
  std::string name;
};

// The sheet "Graphics/" + name + ".bmp"; the shifts count only on the first load of a name.
// Null when the file cannot be opened or is no usable bitmap.
CSpriteSheet* loadSheet(CScreen& screen, const std::string& name, int32_t frameWidthShift,
                        int32_t frameHeightShift);
void releaseSheets(CScreen& screen);

int32_t frameColumn(const CSpriteSheet* sheet, int32_t index);
int32_t frameRow(const CSpriteSheet* sheet, int32_t index);
int32_t frameIndex(const CSpriteSheet* sheet, int32_t column, int32_t row);

// Where drawSprite draws: any layer above kLayerMain is the shadowed one, any below it the sprite
// layer alone.
enum DrawLayer : int32_t {
  kLayerSpriteOnly = -1,  // the sprite layer, no shadow
  kLayerMain = 0,         // the main layer, no shadow
  kLayerShadowed = 1,     // the sprite layer, and the sprite's shadow on the shadow layer
};
// How the sprite's pixels meet the layer's (gfx/blenders.h); any other mode draws no sprite, and
// a shadowed one still casts its shadow.
enum DrawMode : int32_t {
  kDrawTransparent = 0,
  kDrawInvert = 1,
  kDrawBrighten = 2,
  kDrawGreyNoise = 3,
  kDrawRedNoise = 4,
};

void drawSprite(CScreen& screen, const CSpriteSheet* sheet, Vec2 position, IntPair frame,
                int32_t layer, int32_t mode);
// count frames on the main layer, frame i at position + (i * step, 0): what count drawSprite
// calls with kLayerMain and kDrawTransparent draw, in that order, walked along the layer's rows.
void drawSpriteRow(CScreen& screen, const CSpriteSheet* sheet, Vec2 position, double step,
                   const IntPair* frames, int32_t count);
void drawText(CScreen& screen, const std::string& text, IntPair position);
