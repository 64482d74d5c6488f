#include "game/menu.h"

#include "base/scan_codes.h"
#include "game/game.h"
#include "game/machines.h"
#include "gfx/platform.h"
#include "gfx/sprite_sheet.h"
#include "runtime/cursor.h"
#include "runtime/key_edges.h"

namespace {

// The entries, top to bottom; CGame::menuSelection holds one of them, or kEntryNone. The middle
// two carry captions in the menu graphics but offer nothing yet: each only makes the menu vanish
// for one frame, through one of the two return states.
constexpr int32_t kEntryCount = 4;
constexpr int32_t kEntryNone = 0;
constexpr int32_t kEntryPlay = 1;
constexpr int32_t kEntryBlinkEntered = 2;
constexpr int32_t kEntryBlinkAfterFrame = 3;
constexpr int32_t kEntryQuit = 4;

// Where the menu sheet's pieces go: the title, then one caption per entry, kEntryPitch apart.
// The mouse picks an entry strictly inside its band, kBandTop to kBandBottom below the caption's
// top; above the first band or below the last it picks none, and between two it keeps the choice.
constexpr double kMenuLeft = 24;
constexpr double kTitleTop = 8;
constexpr int32_t kFirstEntryTop = 64;
constexpr int32_t kEntryPitch = 32;
constexpr int32_t kBandTop = 5;
constexpr int32_t kBandBottom = 27;
constexpr int32_t kFirstBandTop = kFirstEntryTop + kBandTop;
constexpr int32_t kLastBandBottom = kFirstEntryTop + kEntryPitch * (kEntryCount - 1) + kBandBottom;

// The previous mouse reading, kept for the whole process (a rebuild does not reset it).
int32_t previousX = 0;
int32_t previousY = 0;
int32_t previousButtons = 0;

void confirm(CGame& g, int32_t selection) {
  switch (selection) {
    case kEntryPlay:
      g.menuEntered = 0;
      g.menuState = kMenuNone;
      g.gameEntered = 0;
      g.gameState = kGamePlay;
      break;
    case kEntryBlinkEntered:
      g.menuState = kMenuBackEntered;
      break;
    case kEntryBlinkAfterFrame:
      g.menuState = kMenuBackAfterFrame;
      break;
    case kEntryQuit:
      g.quitRequested = -1;
      break;
    default:  // kEntryNone
      break;
  }
}

}  // namespace

void enterMenu(CGame& g) {
  showMouse();
  startMusic(g.sound, loadMusic(g.sound, "track04_iter3"));
  g.menuEntered = -1;
}

void menuFrame(CGame& g) {
  int32_t x = 0, y = 0, buttons = 0;
  platMouseState(&x, &y, &buttons);
  const bool moved = (x != previousX || y != previousY) && x > 0;
  const double fieldY = y / 2.0;  // the window is the playfield doubled

  drawSprite(g.screen, g.menuSheet, Vec2(kMenuLeft, kTitleTop), IntPair(0, 0), kLayerShadowed,
             kDrawTransparent);
  if (moved && (fieldY < kFirstBandTop || fieldY > kLastBandBottom)) g.menuSelection = kEntryNone;
  if (keyPressed(kScanUp)) {
    g.menuSelection = (g.menuSelection + kEntryCount) % (kEntryCount + 1);
    if (g.menuSelection == kEntryNone) g.menuSelection = kEntryQuit;
  }
  if (keyPressed(kScanDown))
    g.menuSelection = (g.menuSelection % kEntryCount + 1) % (kEntryCount + 1);

  for (int32_t i = 0; i < kEntryCount; ++i) {
    const int32_t top = kFirstEntryTop + kEntryPitch * i;
    if (moved && top + kBandTop < fieldY && fieldY < top + kBandBottom) g.menuSelection = i + 1;
    const int32_t mode = g.menuSelection == i + 1 ? kDrawGreyNoise : kDrawTransparent;
    drawSprite(g.screen, g.menuSheet, Vec2(kMenuLeft, top), IntPair(0, i + 1), kLayerShadowed,
               mode);
  }

  // Both keys are polled every frame so that each keeps its own latch up to date.
  const bool enter = keyPressed(kScanEnter) != 0;
  const bool z = keyPressed(kScanZ) != 0;
  const bool click = (buttons & 1) && !(previousButtons & 1) && x >= 0;
  if (enter || z || click) confirm(g, g.menuSelection);
  if (keyPressed(kScanEsc)) g.quitRequested = -1;

  previousX = x;
  previousY = y;
  if (x >= 0) previousButtons = buttons;
}
