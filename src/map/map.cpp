#include "map/map.h"

#include <cmath>

#include "base/load_pulse.h"
#include "base/playfield_size.h"
#include "base/text_number.h"
#include "game/game.h"
#include "gfx/sprite_sheet.h"

namespace {

constexpr int32_t kTileSize = 16;
constexpr double kScrollSpeed = 60.0;  // pixels per second
// One row more than the field holds: a row scrolled part of the way shows at both edges.
constexpr int32_t kRowsDrawn = kPlayfieldHeight / kTileSize + 1;
// Columns past the field's width are never seen.
constexpr int32_t kColumnsDrawn = kPlayfieldWidth / kTileSize;

}  // namespace

// Frames per sheet row, rounded like every other number of the map (halves to even). A sheet that
// failed to load or is narrower than one tile counts as one frame wide, so every tile number still
// names a frame.
int64_t tilesetColumns(const CSpriteSheet* sheet) {
  if (!sheet) return 1;
  const int64_t k = roundToInt(sheet->imageWidth / static_cast<double>(kTileSize));
  return k < 1 ? 1 : k;
}

// A negative number gives a frame above or left of the sheet, which draws nothing: a typo shows
// as a gap, not as some other tile.
IntPair tileFrame(int32_t tile, int64_t k) {
  const int64_t row = tile >= 0 ? tile / k : -((-int64_t{tile} + k - 1) / k);  // floor(t / k)
  return IntPair(static_cast<int32_t>(tile % k), static_cast<int32_t>(row));
}

size_t nextTerrainNumber(const std::string& terrain, size_t at, std::string& piece) {
  piece.clear();
  at = terrain.find_first_not_of(' ', at);
  if (at == std::string::npos) return std::string::npos;
  size_t end = terrain.find(' ', at);
  if (end == std::string::npos) end = terrain.size();
  piece = terrain.substr(at, end - at);
  return end;
}

CMap* newMap(int32_t width, int32_t height, CSpriteSheet* tileset) {
  if (width <= 0 || height <= 0) return nullptr;
  if (static_cast<int64_t>(width) * height > kMaxMapCells) return nullptr;
  auto* map = new CMap;
  map->width = width;
  map->height = height;
  map->cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), IntPair(0, 0));
  map->tileset = tileset;
  return map;
}

CMap* buildMap(CScreen& screen, const std::string& tilesetName, int32_t width, int32_t height,
               const std::string& terrain) {
  CSpriteSheet* sheet = loadSheet(screen, tilesetName, 4, 4);
  CMap* map = newMap(width, height, sheet);
  if (!map) return nullptr;
  map->tilesetName = tilesetName;
  parseTerrain(map, terrain);
  return map;
}

int32_t parseTerrain(CMap* map, const std::string& terrain) {
  if (!map) return 0;
  const int64_t k = tilesetColumns(map->tileset);
  size_t at = 0;
  std::string piece;
  for (int32_t r = map->height - 1; r >= 0; --r) {
    for (int32_t c = 0; c < map->width; ++c) {
      loadPulse();
      at = nextTerrainNumber(terrain, at, piece);
      if (at == std::string::npos) return -1;  // the text ran out: the rest stays (0, 0)
      const int32_t tile = roundToInt(textToNumber(piece));
      map->cells[static_cast<size_t>(r) * map->width + c] = tileFrame(tile, k);
    }
  }
  return -1;
}

void scrollMap(CMap* map, double frameTime) {
  const double limit = static_cast<double>(map->height) * kTileSize - kPlayfieldHeight;
  map->scroll += kScrollSpeed * frameTime;
  if (map->scroll > limit) map->scroll = limit;
}

void drawMap(CMap* map) {
  if (!map->tileset) return;
  const auto s = static_cast<int64_t>(std::floor(map->scroll));
  // Floored, so d stays in 0..15 even for the negative limit of a short map.
  const int64_t d = ((s % kTileSize) + kTileSize) % kTileSize;
  const int64_t b = (s - d) / kTileSize;
  const int32_t columns = map->width < kColumnsDrawn ? map->width : kColumnsDrawn;
  // Row of tiles by row, from the top, each row drawn along the layer's rows: the layer is then
  // written in one walk from top to bottom, which memory streams, where tile by tile it was
  // fetched a line at a time.
  for (int32_t j = kRowsDrawn - 1; j >= 0; --j) {
    const int64_t row = b + j;
    if (row < 0 || row >= map->height) continue;
    const Vec2 at(0.0, static_cast<double>(kPlayfieldHeight - kTileSize * (j + 1) + d));
    drawSpriteRow(game.screen, map->tileset, at, kTileSize,
                  &map->cells[static_cast<size_t>(row) * map->width], columns);
  }
}

void destroyMap(CMap* map) {
  delete map;
}
