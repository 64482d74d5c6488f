/*
 * Turns a level name into terrain, generated from noise or read from a file, and hooks the map
 * into the game's lists. The generator passes each cell through noise, a clamp and a sine before
 * picking a ground frame. A null map, from an unknown name or a failed build, is registered
 * nowhere.
 */
#include "map/level_map.h"

#include <cmath>
#include <numbers>

#include "game/game.h"
#include "gfx/sprite_sheet.h"
#include "map/map.h"
#include "map/map_file.h"
#include "map/noise.h"
#include "runtime/object_list.h"

namespace {

constexpr int32_t kGeneratedWidth = 11;
constexpr int32_t kGeneratedHeight = 750;
constexpr char kGeneratedTileset[] = "ground_iter3";
constexpr char kLevelMapFile[] = "test_map_save_iter3_1.txt";

// Three ground types from the noise; the band that would hold t = 1.0 exactly has no type and
// keeps frame (0, 0).
IntPair groundFrame(double t) {
  switch (static_cast<int32_t>(std::floor(3.0 * t))) {
    case 0:
      return IntPair(0, 6);
    case 1:
      return IntPair(0, 4);
    case 2:
      return IntPair(0, 2);
    default:
      return IntPair(0, 0);
  }
}

CMap* generateMap(CGame& g) {
  CSpriteSheet* sheet = loadSheet(g.screen, kGeneratedTileset, 4, 4);
  CMap* map = newMap(kGeneratedWidth, kGeneratedHeight, sheet);
  if (!map) return nullptr;  // the level then has no terrain, as for a map file that fails
  map->tilesetName = kGeneratedTileset;
  for (int32_t i = 0; i < kGeneratedWidth; ++i) {
    for (int32_t j = 0; j < kGeneratedHeight; ++j) {
      double v = terrainNoise(i / 30.0 * 2.0, j / 30.0) / 1.4;
      if (std::fabs(v) > 1.0) v = std::copysign(1.0, v);
      const double m = (1.0 + v) / 2.0;
      // The sine folds the range, so both clamped ends land in the middle band: v = 1 or -1 gives
      // t near 0.5 and frame (0, 4), while v = 0.5 gives t = 0 and frame (0, 6).
      const double t = (std::sin(2.0 * std::numbers::pi * m) + 1.0) / 2.0;
      map->cells[static_cast<size_t>(j) * kGeneratedWidth + i] = groundFrame(t);
    }
  }
  return map;
}

}  // namespace

CMap* makeLevelMap(CGame& g, const std::string& name) {
  CMap* map = nullptr;
  if (name == "iter0") {
    map = generateMap(g);
  } else if (name == "iter3_1") {
    // The result can go unread: loadMap nulls map first and fills it only on success.
    loadMap(g, kLevelMapFile, &map);
  }
  if (map) {
    listAdd(g.updateList, map, listThunk<scrollMap>, &alwaysAlive);
    listAdd(g.drawList, map, listThunk<drawMap>, &alwaysAlive);
    listAdd(g.releaseList, map, listThunk<destroyMap>, &alwaysAlive);
  }
  return map;
}
