/*
 * Reads a ground description into a TileLayout and paints its 16 x 16 tiles by formula.
 * parseGround gives the tiles their numbers, and paintGround and paintRoads turn those numbers
 * into pixel positions, so parsing must come first. Each pixel is worked out on its own from the
 * terrain's seed, its position and a variant. Plain tiles of one terrain join because noise and
 * shapes either wrap at the tile's edges or stay inside them.
 */
#include "tiles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTile = 16;

uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

double hashUnit(int x, int y, uint64_t seed) {
  // The casts make negative coordinates wrap instead of overflowing. The low 24 bits divided by
  // 2^24 give a value from 0 up to, but not including, 1.
  uint32_t h = hash32(static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^
                      static_cast<uint32_t>(seed * 83492791U));
  return (h & 0xFFFFFF) / 16777216.0;
}

int wrap(int v, int n) {
  return ((v % n) + n) % n;
}

// Smooth value noise that repeats every 16 pixels, so tiles of one terrain join seamlessly.
double periodicNoise(double x, double y, int cell, uint64_t seed) {
  // cell must divide 16. With cell 4 there are 4 lattice points a side, and x = 15 blends point 3
  // with point 4, which wrap turns into point 0, the one the next tile starts from.
  const int n = kTile / cell;
  double gx = x / cell, gy = y / cell;
  int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  double fx = gx - ix, fy = gy - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto v = [&](int a, int b) { return hashUnit(wrap(a, n), wrap(b, n), seed); };
  double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * fx;
  double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * fx;
  return top + (bottom - top) * fy;
}

uint32_t rampAt(const Terrain& t, double v) {
  int n = static_cast<int>(t.ramp.size());
  int i = std::clamp(static_cast<int>(std::floor(v * n)), 0, n - 1);
  return t.ramp[static_cast<size_t>(i)];
}

// A shaded blob (tree crown, stone) centred at (cx, cy) that wraps around the tile.
bool blobShade(int x, int y, double cx, double cy, double r, double& shade) {
  // Tries the centre's copies in this tile and its neighbours and keeps the nearest. For a centre
  // at x = 15, pixel 0 finds the copy at -1, only 1.5 away. shade is set only when the result is
  // true.
  double best = 1e9;
  double bdx = 0, bdy = 0;
  for (int ox = -1; ox <= 1; ++ox) {
    for (int oy = -1; oy <= 1; ++oy) {
      double dx = x + 0.5 - (cx + ox * kTile), dy = y + 0.5 - (cy + oy * kTile);
      double d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        bdx = dx;
        bdy = dy;
      }
    }
  }
  if (best > r * r) return false;
  // Lit from the upper left like the sprites.
  double nx = bdx / r, ny = bdy / r;
  double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  // Treats the blob as a half sphere. The middle gives 0.5 + 0.35 * 0.7 = 0.745, the upper left
  // rim clamps at 0.999 and the lower right rim at 0.
  shade = std::clamp(0.5 + (-nx * 0.45 - ny * 0.6 + nz * 0.35) * 0.7, 0.0, 0.999);
  return true;
}

// The base texture of a terrain at tile pixel (x, y); variant picks interior details.
uint32_t texel(const Terrain& t, int x, int y, int variant) {
  // Details that depend on variant must keep clear of the tile's edge, or two variants of one
  // terrain would not match side by side; interior limits some of them to x and y from 2 to 13. A
  // kind that no branch below names is drawn as concrete.
  const uint64_t s = t.seed;
  const bool interior = x >= 2 && x <= 13 && y >= 2 && y <= 13;
  const double fine = hashUnit(x, y, s);
  const double soft = periodicNoise(x, y, 8, s) * 0.6 + periodicNoise(x, y, 4, s + 7) * 0.4;
  if (t.kind == "water") {
    double v = 0.3 + soft * 0.18;
    // Ripples: short bright strokes, a few per tile, kept inside so tiles still join.
    Rng rng(s * 131 + static_cast<uint64_t>(variant) * 977 + 5);
    int strokes = 2 + variant % 3;
    for (int i = 0; i < strokes; ++i) {
      int rx = 2 + rng.below(9), ry = 2 + rng.below(12), len = 2 + rng.below(3);
      if (y == ry && x >= rx && x < rx + len) v = 0.85;
      if (y == ry + 1 && x >= rx + 1 && x < rx + len - 1) v = 0.6;
    }
    return rampAt(t, v);
  }
  if (t.kind == "sand") {
    double v = 0.35 + soft * 0.35 + (fine - 0.5) * 0.3;
    if (interior && hashUnit(x, y, s + static_cast<uint64_t>(variant) * 31 + 3) > 0.975) v = 0.05;
    return rampAt(t, v);
  }
  if (t.kind == "grass") {
    double v = 0.3 + soft * 0.35 + (fine - 0.5) * 0.35;
    // Tufts: a dark root under a light blade.
    Rng rng(s * 17 + static_cast<uint64_t>(variant) * 101 + 9);
    for (int i = 0; i < 3 + variant; ++i) {
      int tx = 2 + rng.below(12), ty = 2 + rng.below(11);
      if (x == tx && y == ty) v = 0.92;
      if (x == tx && y == ty + 1) v = 0.05;
    }
    if (variant == 2 && interior) {
      // Flowers.
      Rng f(s + 55);
      for (int i = 0; i < 4; ++i) {
        int fx = 3 + f.below(10), fy = 3 + f.below(10);
        if (x == fx && y == fy) return rgb(236, 226, 140);
      }
    }
    return rampAt(t, v);
  }
  if (t.kind == "forest") {
    // Crowns: wrapping blobs, drawn in order; the last one that covers a pixel wins.
    const double crowns[][3] = {{3, 3, 5.2},  {11, 2, 4.8},  {7, 8, 5.5},     {15, 9, 5.0},
                                {2, 12, 5.0}, {10, 14, 5.2}, {13.5, 5.5, 3.6}};
    double shade = 0.1;
    bool any = false;
    for (const auto& c : crowns) {
      double sh;
      if (blobShade(x, y, c[0], c[1], c[2], sh)) {
        shade = sh;
        any = true;
      }
    }
    if (variant == 1) {
      double sh;
      // This extra crown lies wholly inside the one at (7, 8): the centres are 1.41 apart, and
      // 1.41 + 3.5 is less than 5.5. So any is already true here, and the tile's edges do not
      // change.
      if (blobShade(x, y, 8.0, 7.0, 3.5, sh)) shade = std::min(0.999, sh + 0.1);
    }
    if (!any) shade = 0.02;
    return rampAt(t, shade + (fine - 0.5) * 0.12);
  }
  if (t.kind == "rock") {
    // Stones: the nearest of a few wrapping points, lit by where the pixel sits in its stone.
    Rng rng(s * 7 + 1);
    double best = 1e9, second = 1e9, bx = 0, by = 0;
    for (int i = 0; i < 6; ++i) {
      double px = rng.uniform() * kTile, py = rng.uniform() * kTile;
      for (int ox = -1; ox <= 1; ++ox) {
        for (int oy = -1; oy <= 1; ++oy) {
          double dx = x + 0.5 - (px + ox * kTile), dy = y + 0.5 - (py + oy * kTile);
          double d = std::sqrt(dx * dx + dy * dy);
          if (d < best) {
            second = best;
            best = d;
            bx = dx;
            by = dy;
          } else if (d < second) {
            second = d;
          }
        }
      }
    }
    // Where the two nearest centres are almost equally far away, the pixel lies between stones and
    // becomes a dark joint. Elsewhere bx and by lead from the stone's centre to the pixel, so an
    // offset of (-3, -3) adds 6 / 14 = 0.43 of light.
    if (second - best < 1.0) return rampAt(t, 0.02);
    double lit = 0.55 + (-bx - by) / 14.0 + (fine - 0.5) * 0.15;
    if (variant == 1 && interior && hashUnit(x, y, s + 99) > 0.93) lit = 0.05;
    return rampAt(t, std::clamp(lit, 0.15, 0.999));
  }
  // Concrete: 8 x 8 slabs with seams, weathered.
  double v = 0.45 + soft * 0.2 + (fine - 0.5) * 0.12;
  // Column 7 is a dark seam and column 8 the lit edge of the next slab. The lit edge is applied
  // second, so where they cross, as at (7, 8), 0.12 becomes 0.32.
  if (x % 8 == 7 || y % 8 == 7) v = 0.12;
  if (x % 8 == 0 || y % 8 == 0) v = std::min(v + 0.2, 0.999);
  if (variant == 1 && interior && periodicNoise(x, y, 4, s + 3) > 0.72) v -= 0.25;
  return rampAt(t, std::clamp(v, 0.0, 0.999));
}

// The boundary mask of a corner combination: above 0.5 is the upper terrain.
double cornerMask(int combo, int x, int y, uint64_t seed) {
  // Bits 1, 2, 4 and 8 of combo put the upper terrain at the top left, top right, bottom left and
  // bottom right. combo 3 gives 1 - v, falling from 0.97 in the top row to 0.03 in the last. Noise
  // shifts this by at most 0.15, so combos 0 and 15 stay one terrain throughout.
  double u = (x + 0.5) / kTile, v = (y + 0.5) / kTile;
  double tl = combo & 1, tr = (combo >> 1) & 1, bl = (combo >> 2) & 1, br = (combo >> 3) & 1;
  double m = tl * (1 - u) * (1 - v) + tr * u * (1 - v) + bl * (1 - u) * v + br * u * v;
  return m + (periodicNoise(x, y, 4, seed) - 0.5) * 0.3;
}

void paintPairTile(const Terrain& lo, const Terrain& hi, int combo, int variant, Image& img, int ox,
                   int oy) {
  const uint64_t seed = lo.seed * 31 + hi.seed;
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      double m = cornerMask(combo, x, y, seed);
      bool upper = m > 0.5;
      uint32_t c = upper ? texel(hi, x, y, variant) : texel(lo, x, y, variant);
      // Measured in mask units, not pixels: with combo 3 the mask changes by 1/16 = 0.0625 a row
      // before noise, so a limit of 0.06 or 0.07 gives a band about one pixel wide.
      double edge = std::abs(m - 0.5);
      // The mask's slope tells which way the upper terrain lies, for lit or shaded rims.
      double gx = cornerMask(combo, x + 1, y, seed) - cornerMask(combo, x - 1, y, seed);
      double gy = cornerMask(combo, x, y + 1, seed) - cornerMask(combo, x, y - 1, seed);
      double facing = -(gx * 0.6 + gy * 0.8);  // > 0: the rim faces the light
      const std::string& k = hi.kind;
      if (combo != 0 && combo != 15) {
        if (lo.kind == "water" && k == "water") {
          if (edge < 0.05) c = mix(texel(lo, x, y, variant), texel(hi, x, y, variant), 0.5);
        } else if (lo.kind == "water") {
          if (!upper && edge < 0.07) c = rgb(200, 232, 236);  // surf
          if (!upper && edge >= 0.07 && edge < 0.12) c = mix(c, rgb(200, 232, 236), 0.45);
          if (upper && edge < 0.06) c = mix(c, rgb(90, 70, 40), 0.35);  // wet sand
        } else if (k == "forest") {
          if (!upper && edge < 0.12 && facing < 0.02) c = mix(c, rgb(10, 24, 8), 0.55);
        } else if (k == "rock") {
          if (upper && edge < 0.1) c = facing > 0 ? hi.ramp.back() : hi.ramp[0];
          if (!upper && edge < 0.1 && facing < 0) c = mix(c, rgb(16, 20, 10), 0.5);
        } else if (k == "concrete") {
          if (upper && edge < 0.07) c = hi.ramp.back();
          if (!upper && edge < 0.09) c = mix(c, rgb(20, 24, 16), 0.5);
        } else if (k == "grass") {
          if (upper && edge < 0.06) c = hi.ramp[1];
        }
      }
      img.set(ox + x, oy + y, c);
    }
  }
}

}  // namespace

int TileLayout::terrainIndex(const std::string& name) const {
  for (size_t i = 0; i < terrains.size(); ++i) {
    if (terrains[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// pair and variants take the next free numbers from nextTile, while road and tilename name a fixed
// column and row and leave the counter alone. perrow has to come before pair, road and tilename
// lines, which use it at once. Lines with another first word are passed over.
bool parseGround(const std::vector<SourceLine>& lines, TileLayout& layout) {
  layout = TileLayout{};
  int nextTile = 0;
  for (const SourceLine& line : lines) {
    std::vector<std::string> w = words(line.text);
    if (w.empty()) continue;
    if (w[0] == "perrow") {
      if (w.size() != 2 || !parseInt(w[1], layout.perRow)) return fail(line, "perrow N");
    } else if (w[0] == "terrain") {
      // terrain NAME KIND seed=N COLOURS...
      if (w.size() < 5) return fail(line, "terrain NAME KIND seed=N RRGGBB...");
      Terrain t;
      t.name = w[1];
      t.kind = w[2];
      for (size_t i = 3; i < w.size(); ++i) {
        std::string k, v;
        uint32_t c;
        int seed;
        if (splitKeyValue(w[i], k, v) && k == "seed" && parseInt(v, seed)) {
          t.seed = static_cast<uint64_t>(seed);
        } else if (parseColour(w[i], c)) {
          t.ramp.push_back(c);
        } else {
          return fail(line, "bad terrain value " + w[i]);
        }
      }
      layout.terrains.push_back(t);
    } else if (w[0] == "pair") {
      // pair LOWER UPPER: two rows of the 16 corner combinations, in combination order.
      if (w.size() != 3) return fail(line, "pair LOWER UPPER");
      int a = layout.terrainIndex(w[1]), b = layout.terrainIndex(w[2]);
      if (a < 0 || b < 0) return fail(line, "unknown terrain in pair");
      // Starts the pair on a new row: with 8 tiles a row, 19 leaves a remainder of 3, so 5 numbers
      // are skipped and the pair begins at 24.
      if (nextTile % layout.perRow) nextTile += layout.perRow - nextTile % layout.perRow;
      std::array<int, 16> tiles{};
      for (int c = 0; c < 16; ++c) tiles[static_cast<size_t>(c)] = nextTile++;
      layout.pairs[{a, b}] = tiles;
      layout.pure[a].push_back(tiles[0]);
      layout.pure[b].push_back(tiles[15]);
    } else if (w[0] == "variants") {
      // variants TERRAIN N: N more plain tiles of a terrain, each with its own details.
      int t = w.size() == 3 ? layout.terrainIndex(w[1]) : -1;
      int n = 0;
      if (t < 0 || !parseInt(w[2], n)) return fail(line, "variants TERRAIN N");
      for (int i = 0; i < n; ++i) layout.pure[t].push_back(nextTile++);
    } else if (w[0] == "road") {
      // road NAME COLUMN ROW on=TERRAIN links=NESW [bridge]: a road piece painted from its links.
      RoadTile road;
      int c = 0, r = 0;
      if (w.size() < 6 || !parseInt(w[2], c) || !parseInt(w[3], r)) {
        return fail(line, "road NAME COLUMN ROW on=TERRAIN links=NESW [bridge]");
      }
      for (size_t i = 4; i < w.size(); ++i) {
        std::string k, v;
        if (w[i] == "bridge") {
          road.bridge = true;
        } else if (splitKeyValue(w[i], k, v) && k == "on") {
          road.base = layout.terrainIndex(v);
        } else if (splitKeyValue(w[i], k, v) && k == "links") {
          road.links = v;
        } else {
          return fail(line, "bad road option " + w[i]);
        }
      }
      if (road.base < 0 || road.links.empty()) return fail(line, "road needs on= and links=");
      road.tile = r * layout.perRow + c;
      layout.named[w[1]] = road.tile;
      layout.roads.push_back(road);
      layout.rows = std::max(layout.rows, r + 1);
    } else if (w[0] == "tilename") {
      // tilename NAME COLUMN ROW: a decoration tile that the sprite source paints.
      int c = 0, r = 0;
      if ((w.size() != 4 && w.size() != 5) || !parseInt(w[2], c) || !parseInt(w[3], r)) {
        return fail(line, "tilename NAME COLUMN ROW [on=TERRAIN]");
      }
      layout.named[w[1]] = r * layout.perRow + c;
      if (w.size() == 5) {
        std::string k, v;
        int t = splitKeyValue(w[4], k, v) && k == "on" ? layout.terrainIndex(v) : -1;
        if (t < 0) return fail(line, "on=TERRAIN expected");
        layout.namedBase[r * layout.perRow + c] = t;
      }
      layout.rows = std::max(layout.rows, r + 1);
    }
  }
  layout.rows = std::max(layout.rows, (nextTile + layout.perRow - 1) / layout.perRow);
  return true;
}

void paintGround(const TileLayout& layout, Image& image) {
  auto place = [&](int tile, int& x, int& y) {
    x = tile % layout.perRow * kTile;
    y = tile / layout.perRow * kTile;
  };
  for (const auto& [tile, t] : layout.namedBase) {
    int x, y;
    place(tile, x, y);
    const Terrain& terrain = layout.terrains[static_cast<size_t>(t)];
    for (int py = 0; py < kTile; ++py) {
      for (int px = 0; px < kTile; ++px) image.set(x + px, y + py, texel(terrain, px, py, 0));
    }
  }
  int variantCounter = 0;
  for (const auto& [key, tiles] : layout.pairs) {
    const Terrain& lo = layout.terrains[static_cast<size_t>(key.first)];
    const Terrain& hi = layout.terrains[static_cast<size_t>(key.second)];
    for (int c = 0; c < 16; ++c) {
      int x, y;
      place(tiles[static_cast<size_t>(c)], x, y);
      paintPairTile(lo, hi, c, variantCounter % 3, image, x, y);
    }
    ++variantCounter;
  }
  for (const auto& [t, tiles] : layout.pure) {
    const Terrain& terrain = layout.terrains[static_cast<size_t>(t)];
    int v = 0;
    for (int tile : tiles) {
      bool inPair = false;
      for (const auto& [key, pt] : layout.pairs) {
        if (pt[0] == tile || pt[15] == tile) inPair = true;
      }
      // Tiles painted as part of a pair keep that pair's variant. v counts only the others,
      // starting at 1, so the second extra grass tile is the one with flowers.
      if (inPair) continue;
      int x, y;
      place(tile, x, y);
      ++v;
      for (int py = 0; py < kTile; ++py) {
        for (int px = 0; px < kTile; ++px) image.set(x + px, y + py, texel(terrain, px, py, v));
      }
    }
  }
}

namespace {

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  // Projects the point on the segment and clamps to its ends, which must differ. For (12, 4) and
  // the segment from (8, 8) to (8, 0), t is 32 / 64 = 0.5 and the distance to (8, 4) is 4.
  double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

}  // namespace

void paintRoads(const TileLayout& layout, Image& image) {
  for (const RoadTile& road : layout.roads) {
    const Terrain& base = layout.terrains[static_cast<size_t>(road.base)];
    int ox = road.tile % layout.perRow * kTile, oy = road.tile / layout.perRow * kTile;
    auto has = [&](char c) { return road.links.find(c) != std::string::npos; };
    const bool bend = road.links.size() == 2 && !(has('N') && has('S')) && !(has('E') && has('W'));
    for (int y = 0; y < kTile; ++y) {
      for (int x = 0; x < kTile; ++x) {
        double px = x + 0.5, py = y + 0.5, d = 1e9, along = 0;
        if (bend) {
          // A quarter circle round the corner between the two linked edges.
          double cx = has('E') ? 16 : 0, cy = has('S') ? 16 : 0;
          // For links N and E the centre is the corner (16, 0), and a radius of 8 meets the edges
          // at (8, 0) and (16, 8), the same midpoints the straight arms use, so the pieces join.
          d = std::abs(std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - 8.0);
        } else {
          // Each link is an arm from the tile's centre to the middle of its edge. The nearest arm
          // wins, so crossings and dead ends need no cases of their own.
          const double ends[4][3] = {{'N', 8, 0}, {'E', 16, 8}, {'S', 8, 16}, {'W', 0, 8}};
          for (const auto& e : ends) {
            if (!has(static_cast<char>(e[0]))) continue;
            double dd = segmentDistance(px, py, 8, 8, e[1], e[2]);
            if (dd < d) {
              d = dd;
              along = (e[0] == 'N' || e[0] == 'S') ? py : px;
            }
          }
        }
        uint32_t c = texel(base, x, y, 0);
        if (road.bridge) {
          if (d <= 4.0) c = (static_cast<int>(along) % 3 == 0) ? rgb(92, 62, 34) : rgb(138, 98, 56);
          if (d > 4.0 && d <= 5.2) c = rgb(60, 44, 28);
          if (d > 5.2 && d <= 6.0) c = mix(c, rgb(10, 20, 30), 0.5);
        } else {
          // Pixel centres lie 0.5, 1.5, 2.5 and so on from the middle of a straight road. These
          // limits give six columns of surface, then on each side one of border at 3.5 and one of
          // darkened ground at 4.5.
          if (d <= 3.4) c = rgb(72, 72, 80);
          if (d <= 3.4 && hashUnit(x, y, 77) > 0.85) c = rgb(64, 64, 72);
          if (d > 3.4 && d <= 4.4) c = rgb(44, 44, 52);
          if (d > 4.4 && d <= 5.0) c = mix(c, rgb(20, 22, 14), 0.4);
          bool straight = road.links.size() == 2 && !bend;
          // Gives two dashes of four pixels a tile, at 2 to 5 and 10 to 13. The gap across the
          // tile's edge, 14, 15, 0 and 1, is four pixels too, so the line runs on evenly.
          int a = static_cast<int>(along) % 8;
          if (straight && d < 0.8 && a >= 2 && a <= 5) c = rgb(206, 198, 150);
        }
        image.set(ox + x, oy + y, c);
      }
    }
  }
}
