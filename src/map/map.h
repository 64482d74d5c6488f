#pragma once
// The level's ground: a grid of 16 x 16 tiles from one tileset, scrolled slowly down.

#include <cstdint>
#include <string>
#include <vector>

#include "base/pairs.h"

struct CScreen;
struct CSpriteSheet;

struct CMap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<IntPair> cells;  // cell (c, r) at r * width + c; row 0 is the bottom of the level
  double scroll = 0.0;         // pixels scrolled from the bottom
  CSpriteSheet* tileset = nullptr;  // owned by the image store
  std::string tilesetName;
  std::string header;
};

// Largest grid a map may have: 16,777,216 cells of 8 bytes, 128 MB, half the content budget
// (base/content_budget.h), and every cell index r * width + c well inside 32 bits. A bigger one
// fails to load, with a line that says so.
constexpr int64_t kMaxMapCells = int64_t{1} << 24;

// Null when the size is not positive or too large.
CMap* newMap(int32_t width, int32_t height, CSpriteSheet* tileset);
// The tileset is loaded into the screen's image store.
CMap* buildMap(CScreen& screen, const std::string& tilesetName, int32_t width, int32_t height,
               const std::string& terrain);
int32_t parseTerrain(CMap* map, const std::string& terrain);
// The piece of terrain text after the spaces from at on, up to the next space or the end: the
// position after it, or npos (piece emptied) when only spaces are left.
size_t nextTerrainNumber(const std::string& terrain, size_t at, std::string& piece);
// Tiles across one row of the tileset (at least 1, also for a sheet that failed to load).
int64_t tilesetColumns(const CSpriteSheet* tileset);
// The frame of tile number t: (t mod k, floor(t / k)) for k columns, the remainder negative for
// a negative t (a frame outside the sheet).
IntPair tileFrame(int32_t tile, int64_t columns);
void scrollMap(CMap* map, double frameTime);
void drawMap(CMap* map);
void destroyMap(CMap* map);
