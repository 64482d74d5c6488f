#include "game/menu.h"

#include "game/game.h"
#include "gfx/platform.h"
#include "gfx/scan_codes.h"
#include "objects/body.h"
#include "runtime/cursor.h"
#include "runtime/key_edges.h"

namespace {

constexpr int32_t kEntryCount = 4;
constexpr int32_t kEntryPlay = 1;
constexpr int32_t kEntryTwo = 2;
constexpr int32_t kEntryThree = 3;
constexpr int32_t kEntryQuit = 4;

// The previous mouse reading, kept for the whole process (a rebuild does not reset it).
int32_t previousX = 0;
int32_t previousY = 0;
int32_t previousButtons = 0;

void confirm(int32_t selection) {
  switch (selection) {
    case kEntryPlay:
      game.menuEntered = 0;
      game.menuState = 0;
      game.gameEntered = 0;
      game.gameState = 2;
      break;
    case kEntryTwo:
      game.menuState = 3;
      break;
    case kEntryThree:
      game.menuState = 2;
      break;
    case kEntryQuit:
      game.quitRequested = -1;
      break;
    default:  // nothing highlighted
      break;
  }
}

}  // namespace

void enterMenu() {
  showMouse();
  startMusic(game.sound, loadMusic(game.sound, "track04_iter3"));
  game.menuEntered = -1;
}

void menuFrame() {
  int32_t x = 0, y = 0, buttons = 0;
  platMouseState(&x, &y, &buttons);
  const bool moved = (x != previousX || y != previousY) && x > 0;
  const double fieldY = y / 2.0;  // the window is the playfield doubled

  drawSpriteAt(game.menuSheet, Vec2(24, 8), IntPair(0, 0), 1, 0);
  if (moved && (fieldY < 69 || fieldY > 187)) game.menuSelection = 0;
  if (keyPressed(kScanUp)) {
    game.menuSelection = (game.menuSelection + 4) % 5;
    if (game.menuSelection == 0) game.menuSelection = 4;
  }
  if (keyPressed(kScanDown)) game.menuSelection = (game.menuSelection % 4 + 1) % 5;

  for (int32_t i = 0; i < kEntryCount; ++i) {
    const int32_t top = 64 + 32 * i;
    if (moved && top + 5 < fieldY && fieldY < top + 27) game.menuSelection = i + 1;
    const int32_t mode = game.menuSelection == i + 1 ? 3 : 0;
    drawSpriteAt(game.menuSheet, Vec2(24, top), IntPair(0, i + 1), 1, mode);
  }

  // Both keys are polled every frame so that each keeps its own latch up to date.
  const bool enter = keyPressed(kScanEnter) != 0;
  const bool z = keyPressed(kScanZ) != 0;
  const bool click = (buttons & 1) && !(previousButtons & 1) && x >= 0;
  if (enter || z || click) confirm(game.menuSelection);
  if (keyPressed(kScanEsc)) game.quitRequested = -1;

  previousX = x;
  previousY = y;
  if (x >= 0) previousButtons = buttons;
}
