/*
 * Loads what level 1 needs in a fixed order, sprite sheets, effects, music, then the map, and
 * presents a progress line before each step. The music handle and the map end up in the record.
 */
#include "game/level.h"

#include "game/game.h"
#include "gfx/platform.h"
#include "gfx/screen.h"
#include "gfx/sprite_sheet.h"
#include "map/level_map.h"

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
void showProgress(CGame& g, const char* text, int32_t y) {
  // Earlier lines stay on the picture, so each caller passes a y 8 further down: 0, 8, 16, 24.
  drawText(g.screen, text, IntPair(0, y));
  presentFrame(g.screen);
}

}  // namespace

void loadLevel(CGame& g, int32_t level) {
  // Any other number returns with nothing loaded and levelMap as it was.
  if (level != 1) return;
  showProgress(g, "Loading Graphics...", 0);
  for (const SheetToLoad& sheet : kLevelSheets) {
    loadSheet(g.screen, sheet.name, sheet.widthShift, sheet.heightShift);
  }
  showProgress(g, "Loading Sounds...", 8);
  for (const char* effect : kLevelEffects) loadEffect(g.sound, effect);
  platSleep(100);
  showProgress(g, "Loading Music...", 16);
  g.levelMusic = loadMusic(g.sound, "track01_iter1");
  showProgress(g, "Loading Map...", 24);
  g.levelMap = makeLevelMap(g, "iter3_1");
  platSleep(100);
}
