#pragma once
// The window and the three playfield layers, merged and enlarged once per frame.
//
// buildGame opens the screen (initScreen, openScreen) and releaseGame closes it; closeScreen
// also empties the image store (gfx/sprite_sheet.h), so no sheet outlives its window. Between
// them the layers belong to the screen: drawing code writes into them and never frees them.
// presentFrame is called once a frame by runFrame, after both machines have drawn.

#include <cstdint>
#include <vector>

#include "base/pairs.h"
#include "base/version.h"
#include "gfx/platform.h"
#include "gfx/sprite_sheet.h"

struct CScreen {
  int32_t width = 0;                  // logical width W
  int32_t height = 0;                 // logical height H
  int32_t scale = 0;                  // window pixels per logical pixel
  PlatImage* shadowLayer = nullptr;   // magenta = no shadow, exactly 0 = shadow
  PlatImage* mainLayer = nullptr;     // the opaque picture
  PlatImage* doubledLayer = nullptr;  // 2W x 2H
  PlatImage* quadLayer = nullptr;     // 4W x 4H, shown only at scale 4
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t fullscreen = 0;
  // The image store: imageCount < imageCapacity, so images[imageCount] is always empty.
  int32_t imageCapacity = 0;
  int32_t imageCount = 0;
  std::vector<CImageEntry> images;
  PlatImage* spriteLayer = nullptr;  // magenta = transparent
};

constexpr char kWindowTitle[] = "Maruk Alpha V" MARUK_VERSION;
// The window's icon: the top-left cell of this sheet.
constexpr char kShipIconSheet[] = "Graphics/player_iter0.bmp";
constexpr int32_t kShipIconSize = 32;

void initScreen(CScreen& screen, IntPair size, int32_t scale, int32_t fullscreen);
// -1 when the window opened; 0 when it could not (the platform has said why), and then nothing
// else is made either.
int32_t openScreen(CScreen& screen);
void closeScreen(CScreen& screen);
void presentFrame(CScreen& screen);
// -1 when target is source enlarged 2 x 2; 0, doing nothing, when the sizes do not fit.
// pastCache -1 writes the target past the caches (for the display's memory,
// platWindowIsDisplayMemory); the pixels are the same.
int32_t doublePixels(PlatImage* target, const PlatImage* source, int32_t pastCache = 0);
