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

  drawSprite(g.screen, g.menuSheet, Vec2(24, 8), IntPair(0, 0), 1, 0);
  if (moved && (fieldY < 69 || fieldY > 187)) g.menuSelection = kEntryNone;
  if (keyPressed(kScanUp)) {
    g.menuSelection = (g.menuSelection + kEntryCount) % (kEntryCount + 1);
    if (g.menuSelection == kEntryNone) g.menuSelection = kEntryQuit;
  }
  if (keyPressed(kScanDown))
    g.menuSelection = (g.menuSelection % kEntryCount + 1) % (kEntryCount + 1);

  for (int32_t i = 0; i < kEntryCount; ++i) {
    const int32_t top = 64 + 32 * i;
    if (moved && top + 5 < fieldY && fieldY < top + 27) g.menuSelection = i + 1;
    const int32_t mode = g.menuSelection == i + 1 ? 3 : 0;
    drawSprite(g.screen, g.menuSheet, Vec2(24, top), IntPair(0, i + 1), 1, mode);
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
