#pragma once
// Ground tilesets: periodic base textures for each terrain and, for every pair of terrains that
// may meet, the 16 corner-combination tiles of their boundary.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "common.h"
#include "image.h"

struct Terrain {
  std::string name;
  std::string kind;  // water, sand, grass, forest, rock, concrete
  std::vector<uint32_t> ramp;
  uint64_t seed = 1;
};

// Where each tile of a ground sheet lies, as tile numbers (row by row, perRow to a row).
// A road piece: asphalt (or bridge planks) from the tile centre to each linked edge.
struct RoadTile {
  int tile = 0;
  int base = -1;
  std::string links;  // some of N, E, S, W
  bool bridge = false;
};

struct TileLayout {
  int perRow = 8;
  int rows = 0;
  std::vector<Terrain> terrains;
  // For a pair (lower, upper): the tile of each corner combination, bit 0 = top-left,
  // 1 = top-right, 2 = bottom-left, 3 = bottom-right set when that corner is the upper terrain.
  std::map<std::pair<int, int>, std::array<int, 16>> pairs;
  std::map<int, std::vector<int>> pure;  // every tile showing only that terrain
  std::map<std::string, int> named;      // decoration tiles by name
  std::map<int, int> namedBase;          // the terrain painted under a decoration tile
  std::vector<RoadTile> roads;

  int terrainIndex(const std::string& name) const;
};

// Reads "terrain", "pair", "variants" and "tilename" lines.
bool parseGround(const std::vector<SourceLine>& lines, TileLayout& layout);
// Paints the base and boundary tiles of the layout into the image (perRow x rows tiles).
void paintGround(const TileLayout& layout, Image& image);
void paintRoads(const TileLayout& layout, Image& image);
