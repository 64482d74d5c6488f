#include "game/level.h"

#include "game/game.h"
#include "gfx/platform.h"
#include "map/level_map.h"
#include "objects/body.h"

namespace {

struct SheetToLoad {
  const char* name;
  int32_t widthShift;
  int32_t heightShift;
};

constexpr SheetToLoad kLevelSheets[] = {
    {"boss_iter0", 7, 6},   {"enemy_iter0", 5, 5},  {"player_iter0", 5, 5}, {"ebullet_iter0", 4, 4},
    {"bullet_iter0", 4, 4}, {"ground_iter0", 4, 4}, {"option_iter2", 4, 4},
};

constexpr const char* kLevelEffects[] = {"laser1_iter1", "laser2_iter1", "explode1_iter1"};

// The progress lines pile up: each presentation burns the sprite layer into the main layer.
void showProgress(const char* text, int32_t y) {
  drawTextAt(text, IntPair(0, y));
  presentFrame(game.screen);
}

}  // namespace

void loadLevel(int32_t level) {
  if (level != 1) return;
  showProgress("Loading Graphics...", 0);
  for (const SheetToLoad& sheet : kLevelSheets) {
    loadSheet(game.screen, sheet.name, sheet.widthShift, sheet.heightShift);
  }
  showProgress("Loading Sounds...", 8);
  for (const char* effect : kLevelEffects) loadEffect(game.sound, effect);
  platSleep(100);
  showProgress("Loading Music...", 16);
  game.levelMusic = loadMusic(game.sound, "track01_iter1");
  showProgress("Loading Map...", 24);
  game.levelMap = makeLevelMap("iter3_1");
  platSleep(100);
}
