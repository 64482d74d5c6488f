/*
 * Turns a level description into a map file: shapes paint terrains on a grid of corners, and each
 * tile is then chosen by its four corners. buildLevel first sorts the source lines into settings,
 * paints and decorations, so a shape may stand above the size line. After that the order matters:
 * paint shapes, collect roads and put ground under them, settle clashing corners, choose tiles,
 * lay road tiles, place the other decorations. The steps share one Level, whose paint order
 * decides which shape gives way. Rows count up from the bottom but are written top row first.
 */
#include "level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "common.h"
#include "data.h"
#include "tiles.h"

namespace {

// Far beyond any level worth flying (900 rows take 15 minutes); the grids stay small.
constexpr int64_t kMaxCells = int64_t{1} << 22;

// Holds one level on its way from source text to map. The size must be final and corner and stamp
// must be allocated before at, order or paint is used, since at and order do not check bounds.
// Tile (c, r) lies between corners (c, r) and (c + 1, r + 1), which is why there is one more
// corner than tiles each way.
struct Level {
  std::string mapFile, tileset, layoutFile, header;
  std::string difficulty, boss, enemies;
  std::vector<std::string> words;
  int width = 11, height = 0;
  uint64_t seed = 1;
  TileLayout layout;
  // Corners: (width + 1) x (height + 1), y counted up from the bottom edge of the level.
  std::vector<int> corner;
  std::vector<int> stamp;  // paint order, so the latest shape wins a conflict
  // Number of the current shape, raised before it paints. Corners no shape has touched keep order
  // 0 and so count as the oldest.
  int paintCount = 0;
  std::vector<int> tiles;  // width x height, row 0 at the bottom
  // True for tiles set by a road or a decoration; scatter leaves these alone.
  std::vector<bool> fixedTile;
  // Column and row of each road cell, in laying order and on the map only. A cell where two roads
  // cross can appear twice.
  std::vector<std::pair<int, int>> roadCells;

  int painted = 0;  // corners or tiles the current command put on the map

  // A row of corners is width + 1 long: at width 11, corner (2, 1) has index 14.
  int& at(int x, int y) { return corner[static_cast<size_t>(y) * (width + 1) + x]; }
  int& order(int x, int y) { return stamp[static_cast<size_t>(y) * (width + 1) + x]; }
  // Shapes are clipped to the map: corners outside it are not painted.
  void paint(int x, int y, int t) {
    // x equal to width and y equal to height are still corners here, whereas onMap refuses them
    // because they are one past the last tile.
    if (x < 0 || y < 0 || x > width || y > height) return;
    at(x, y) = t;
    order(x, y) = paintCount;
    ++painted;
  }
  bool onMap(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < height; }
};

// v cut to whole numbers and held within [lo, hi], so that any number is safe as a loop bound.
int clampedInt(double v, int lo, int hi) {
  // Written as a negation so that NaN ends up as lo. Both limits are tested before the cast, which
  // is undefined for a double that does not fit an int.
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// A shape that misses the map entirely is left out, with a line that names it.
void leftOut(const Level& lv, const SourceLine& line, const std::string& what) {
  // A note rather than an error: the callers carry on and return true.
  std::fprintf(stderr, "%s:%d: %s lies outside the %d x %d map: left out\n", line.file.c_str(),
               line.number, what.c_str(), lv.width, lv.height);
}

// Sideways shift of an edge at height y. The two sine weights add up to 1, so the result stays
// within amount on either side, and the same y and seed give the same shift on every run.
double wobble(double y, double amount, uint64_t seed) {
  return amount * (std::sin(y * 0.21 + seed * 1.7) * 0.6 + std::sin(y * 0.53 + seed * 0.9) * 0.4);
}

// Shortest distance from a point to the line through pts, stored as x, y, x, y. For the point (3,
// 4) and the segment (0, 0) to (10, 0), t is 30 / 100 = 0.3, the nearest point is (3, 0) and the
// distance 4. Fewer than two points give 1e9.
double polylineDistance(double px, double py, const std::vector<double>& pts) {
  double best = 1e9;
  for (size_t i = 0; i + 3 < pts.size(); i += 2) {
    double ax = pts[i], ay = pts[i + 1], bx = pts[i + 2], by = pts[i + 3];
    double dx = bx - ax, dy = by - ay;
    // The clamp holds the nearest point between the segment's ends. The 1e-9 avoids dividing by
    // zero when both ends are the same point; t is then 0.
    double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-9), 0.0, 1.0);
    best = std::min(best, std::hypot(ax + t * dx - px, ay + t * dy - py));
  }
  return best;
}

// Steps between two terrains over the pairs that may meet, and the first step of the way.
struct TerrainTree {
  std::vector<std::vector<int>> dist, next;
  // Searches breadth-first from each terrain, using the layout's pairs as two-way links, so the
  // first distance found is the shortest. With just the pairs 0-1 and 1-2, dist[0][2] is 2 and
  // next[0][2] is 1. A distance of 99 means not reached.
  explicit TerrainTree(const TileLayout& l) {
    size_t n = l.terrains.size();
    dist.assign(n, std::vector<int>(n, 99));
    next.assign(n, std::vector<int>(n, -1));
    for (size_t a = 0; a < n; ++a) {
      dist[a][a] = 0;
      next[a][a] = static_cast<int>(a);
      std::vector<int> queue = {static_cast<int>(a)};
      for (size_t q = 0; q < queue.size(); ++q) {
        int u = queue[q];
        for (const auto& [key, tiles] : l.pairs) {
          // The far end of the pair if u is one of its ends, otherwise -1.
          int v = key.first == u ? key.second : key.second == u ? key.first : -1;
          if (v < 0 || dist[a][static_cast<size_t>(v)] != 99) continue;
          dist[a][static_cast<size_t>(v)] = dist[a][static_cast<size_t>(u)] + 1;
          // A direct neighbour of a is its own first step; a terrain further off takes over the
          // first step of the one it was reached through.
          next[a][static_cast<size_t>(v)] =
              u == static_cast<int>(a) ? v : next[a][static_cast<size_t>(u)];
          queue.push_back(v);
        }
      }
    }
  }
};

// Sorts the words after the terrain into plain numbers and key=value options, then paints the
// shape that w[0] names. A shape raises paintCount once, so all its corners carry the same age.
// Bounds and loops run over corners, not tiles.
bool paintShape(Level& lv, const SourceLine& line, const std::vector<std::string>& w) {
  auto terrain = [&](const std::string& name) {
    int t = lv.layout.terrainIndex(name);
    if (t < 0) fail(line, "unknown terrain " + name);
    return t;
  };
  std::vector<double> nums;
  std::map<std::string, double> opts;
  for (size_t i = 2; i < w.size(); ++i) {
    std::string k, v;
    double d;
    if (splitKeyValue(w[i], k, v) && parseNumber(v, d)) {
      opts[k] = d;
    } else if (parseNumber(w[i], d)) {
      nums.push_back(d);
    } else {
      return fail(line, "bad value " + w[i]);
    }
  }
  const std::string& cmd = w[0];
  if (cmd == "fill") {
    int t = w.size() == 2 ? terrain(w[1]) : -1;
    if (t < 0) return false;
    ++lv.paintCount;
    for (int y = 0; y <= lv.height; ++y) {
      for (int x = 0; x <= lv.width; ++x) lv.paint(x, y, t);
    }
    return true;
  }
  if (w.size() < 2) return fail(line, cmd + " TERRAIN ...");
  int t = terrain(w[1]);
  if (t < 0) return false;
  const double amount = opts.count("wobble") ? opts["wobble"] : 0.0;
  const uint64_t seed = static_cast<uint64_t>(opts.count("seed") ? opts["seed"] : 1);
  ++lv.paintCount;
  if (cmd == "band") {
    // band T Y0 Y1 X0 X1: corners between two wobbling edges.
    if (nums.size() != 4) return fail(line, "band TERRAIN Y0 Y1 X0 X1 [wobble=A] [seed=N]");
    // The limits reach one row past the map so that a band wholly outside gives an empty loop: at
    // height 100, a Y0 of 300 becomes 101 while y1 is at most 100.
    const int y0 = clampedInt(nums[0], 0, lv.height + 1);
    const int y1 = clampedInt(nums[1], -1, lv.height);
    for (int y = y0; y <= y1; ++y) {
      // The second edge has a different seed, so the two sides wobble apart from each other and
      // the band's width varies.
      double x0 = nums[2] + wobble(y, amount, seed), x1 = nums[3] + wobble(y, amount, seed + 5);
      for (int x = 0; x <= lv.width; ++x) {
        if (x >= x0 && x <= x1) lv.paint(x, y, t);
      }
    }
    return true;
  }
  if (cmd == "blob") {
    // blob T CX CY RX RY: an ellipse with a wobbling rim.
    if (nums.size() != 4) return fail(line, "blob TERRAIN CX CY RX RY [wobble=A] [seed=N]");
    for (int y = 0; y <= lv.height; ++y) {
      for (int x = 0; x <= lv.width; ++x) {
        // Scaled by the radii so that the plain rim lies at distance 1: with RX 4, a corner 2 to
        // the right of the centre has dx 0.5.
        double dx = (x - nums[0]) / nums[2], dy = (y - nums[1]) / nums[3];
        double a = std::atan2(dy, dx);
        // Whole numbers of waves, 3 and 5, make the rim meet itself where the angle jumps from pi
        // to -pi. With wobble=1 the rim moves by at most 0.3 of its radius.
        double rim =
            1.0 + amount * 0.3 * (std::sin(a * 3 + seed) * 0.6 + std::sin(a * 5 + seed * 2) * 0.4);
        if (dx * dx + dy * dy <= rim * rim) lv.paint(x, y, t);
      }
    }
    return true;
  }
  if (cmd == "sprinkle") {
    // sprinkle T Y0 Y1 COUNT RMIN RMAX: small round patches at random places.
    if (nums.size() != 5) return fail(line, "sprinkle TERRAIN Y0 Y1 COUNT RMIN RMAX [seed=N]");
    // A patch draws its column, row and radius in that order. Changing the order or number of
    // draws would move the patches of existing levels.
    Rng rng(seed * 7919 + 13);
    for (int i = 0; i < static_cast<int>(nums[2]); ++i) {
      double cx = rng.uniform() * lv.width, cy = nums[0] + rng.uniform() * (nums[1] - nums[0]);
      double r = nums[3] + rng.uniform() * (nums[4] - nums[3]);
      const int y0 = clampedInt(cy - r - 1, 0, lv.height + 1);
      const int y1 = clampedInt(cy + r + 1, -1, lv.height);
      for (int y = y0; y <= y1; ++y) {
        for (int x = 0; x <= lv.width; ++x) {
          double dx = x - cx, dy = (y - cy) * 0.8;
          if (dx * dx + dy * dy <= r * r) lv.paint(x, y, t);
        }
      }
    }
    return true;
  }
  if (cmd == "river") {
    // river T WIDTH X0 Y0 X1 Y1 ...: corners near the line.
    if (nums.size() < 5 || nums.size() % 2 == 0)
      return fail(line, "river TERRAIN WIDTH X Y X Y...");
    // The first number is the width and the rest are x, y points, so a valid count is odd and at
    // least 5.
    std::vector<double> pts(nums.begin() + 1, nums.end());
    for (int y = 0; y <= lv.height; ++y) {
      for (int x = 0; x <= lv.width; ++x) {
        // WIDTH is the full width: 3 paints corners up to 1.5 away on either side of the line.
        if (polylineDistance(x, y, pts) <= nums[0] / 2) lv.paint(x, y, t);
      }
    }
    return true;
  }
  return fail(line, "unknown command " + cmd);
}

bool paintCommand(Level& lv, const SourceLine& line, const std::vector<std::string>& w) {
  // Cleared here so that the test below counts this command's corners alone.
  lv.painted = 0;
  if (!paintShape(lv, line, w)) return false;
  if (lv.painted == 0) leftOut(lv, line, w[0]);
  return true;
}

// Makes every pair of neighbouring corners equal or a pair that has tiles: the older shape
// gives way by one step toward the newer one, until nothing clashes.
bool legalise(Level& lv) {
  TerrainTree tree(lv.layout);
  // A changed corner can clash with neighbours this pass has already visited, so passes repeat
  // until one changes nothing. The limit of 200 ends the work if shapes keep pushing each other
  // back and forth.
  for (int pass = 0; pass < 200; ++pass) {
    bool changed = false;
    for (int y = 0; y <= lv.height; ++y) {
      for (int x = 0; x <= lv.width; ++x) {
        // Diagonal neighbours are compared too, because the four corners of a tile include its
        // diagonals.
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int qx = x + dx, qy = y + dy;
            if ((dx == 0 && dy == 0) || qx < 0 || qy < 0 || qx > lv.width || qy > lv.height)
              continue;
            int a = lv.at(x, y), b = lv.at(qx, qy);
            // Distance 0 is the same terrain and 1 is a pair with tiles; anything more is a clash.
            if (tree.dist[static_cast<size_t>(a)][static_cast<size_t>(b)] <= 1) continue;
            // The older of the two moves one step from the newer one's terrain toward its own.
            bool meOlder =
                lv.order(x, y) < lv.order(qx, qy) || (lv.order(x, y) == lv.order(qx, qy) && a < b);
            // For equal ages the lower terrain index gives way, so the choice does not depend on
            // which of the two corners the loop reaches first.
            int ox = meOlder ? x : qx, oy = meOlder ? y : qy;
            int newer = meOlder ? b : a, older = meOlder ? a : b;
            // With the pairs 0-1 and 1-2, a new corner of terrain 2 beside an old one of 0 turns
            // the old one into next[2][0], which is 1 and may meet 2.
            lv.at(ox, oy) = tree.next[static_cast<size_t>(newer)][static_cast<size_t>(older)];
            // The changed corner takes over the newer age, so it in turn pushes back older land
            // behind it and the transition spreads outward from the newer shape.
            lv.order(ox, oy) = std::max(lv.order(x, y), lv.order(qx, qy));
            changed = true;
          }
        }
      }
    }
    if (!changed) return true;
  }
  return fail("the level's terrain did not settle; shapes of far-apart terrains touch");
}

// Needs at least one option. The variants share the remaining 45 percent equally: with four
// options, 15 percent for each of the last three. A single option draws nothing from rng.
int pick(const std::vector<int>& options, Rng& rng) {
  // The first option (the plain tile) most of the time, the variants now and then.
  if (options.size() == 1 || rng.uniform() < 0.55) return options[0];
  return options[static_cast<size_t>(1 + rng.below(static_cast<int>(options.size()) - 1))];
}

// Gives each tile a number from its corners and clears the fixed marks. It would overwrite roads
// and decorations, so it must run before them and after legalise.
bool makeTiles(Level& lv) {
  Rng rng(lv.seed);
  lv.tiles.assign(static_cast<size_t>(lv.width) * lv.height, 0);
  lv.fixedTile.assign(lv.tiles.size(), false);
  for (int r = 0; r < lv.height; ++r) {
    for (int c = 0; c < lv.width; ++c) {
      int tl = lv.at(c, r + 1), tr = lv.at(c + 1, r + 1), bl = lv.at(c, r), br = lv.at(c + 1, r);
      std::set<int> kinds = {tl, tr, bl, br};
      int tile = 0;
      if (kinds.size() == 1) {
        tile = pick(lv.layout.pure.at(tl), rng);
      } else if (kinds.size() == 2) {
        // The set is sorted, so a is the lower index. The layout may hold the pair either way
        // round, so both are tried; afterwards b is the second terrain of the key that was found.
        int a = *kinds.begin(), b = *kinds.rbegin();
        auto it = lv.layout.pairs.find({a, b});
        if (it == lv.layout.pairs.end()) {
          std::swap(a, b);
          it = lv.layout.pairs.find({a, b});
        }
        if (it == lv.layout.pairs.end()) return fail("no tiles for a terrain pair in the level");
        // One bit for each corner of terrain b: top left 1, top right 2, bottom left 4, bottom
        // right 8. If just the two top corners are b, combo is 3. Both terrains are present, so 0
        // and 15 do not occur here.
        int combo = (tl == b) | (tr == b) << 1 | (bl == b) << 2 | (br == b) << 3;
        tile = it->second[static_cast<size_t>(combo)];
      } else {
        // legalise compares corners two at a time, so three terrains that may all meet one another
        // pass it and are caught here.
        return fail("a tile with three terrains survived");
      }
      lv.tiles[static_cast<size_t>(r) * lv.width + c] = tile;
    }
  }
  return true;
}

// Replaces chosen tiles and marks them fixed. It runs after the roads are laid, so a stamp or
// hangar can cover a road tile, while scatter passes over it. Road lines go to road and layRoads
// instead.
bool decorate(Level& lv, const SourceLine& line, const std::vector<std::string>& w) {
  lv.painted = 0;
  auto named = [&](const std::string& n, int& tile) {
    auto it = lv.layout.named.find(n);
    if (it == lv.layout.named.end()) return fail(line, "no tile named " + n);
    tile = it->second;
    return true;
  };
  // Tiles off the map are skipped one by one, so a hangar across the edge keeps the part that
  // fits; painted then tells whether anything was placed.
  auto set = [&](int c, int r, int tile) {
    if (!lv.onMap(c, r)) return;
    lv.tiles[static_cast<size_t>(r) * lv.width + c] = tile;
    lv.fixedTile[static_cast<size_t>(r) * lv.width + c] = true;
    ++lv.painted;
  };
  if (w[0] == "stamp") {
    // stamp NAME COLUMN ROW [NAME COLUMN ROW...]
    for (size_t i = 1; i + 2 < w.size() + 1; i += 3) {
      int tile = 0, c = 0, r = 0;
      if (i + 2 >= w.size() || !named(w[i], tile) || !parseInt(w[i + 1], c) ||
          !parseInt(w[i + 2], r)) {
        return fail(line, "stamp NAME COLUMN ROW ...");
      }
      set(c, r, tile);
    }
    if (lv.painted == 0) leftOut(lv, line, "stamp");
    return true;
  }
  if (w[0] == "hangar") {
    // All four tile names are looked up before the first tile is placed, so a missing name leaves
    // the map untouched.
    int c = 0, r = 0, tl = 0, tr = 0, bl = 0, br = 0;
    if (w.size() != 3 || !parseInt(w[1], c) || !parseInt(w[2], r) || !named("hangar_tl", tl) ||
        !named("hangar_tr", tr) || !named("hangar_bl", bl) || !named("hangar_br", br)) {
      return fail(line, "hangar COLUMN ROW (its lower left tile)");
    }
    set(c, r + 1, tl);
    set(c + 1, r + 1, tr);
    set(c, r, bl);
    set(c + 1, r, br);
    if (lv.painted == 0) leftOut(lv, line, "hangar");
    return true;
  }
  if (w[0] == "scatter") {
    // scatter NAME ON COUNT ROW0 ROW1 SEED: on plain tiles of one terrain only.
    int tile = 0, count = 0, r0 = 0, r1 = 0, seed = 0;
    int on = w.size() == 7 ? lv.layout.terrainIndex(w[2]) : -1;
    if (on < 0 || !named(w[1], tile) || !parseInt(w[3], count) || !parseInt(w[4], r0) ||
        !parseInt(w[5], r1) || !parseInt(w[6], seed)) {
      return fail(line, "scatter NAME ON COUNT ROW0 ROW1 SEED");
    }
    // Rows clipped to the map; an empty or reversed range is one row, ROW0.
    const int lo = std::max(r0, 0);
    // hi is exclusive: on a map 100 high, rows 10 to 20 mean 10 to 19, and 10 to 10 means row 10
    // alone. The 64-bit sum keeps ROW0 + 1 from overflowing.
    const int hi =
        static_cast<int>(std::min<int64_t>(std::max<int64_t>(r1, int64_t{r0} + 1), lv.height));
    if (lo >= hi) {
      leftOut(lv, line, "scatter");
      return true;
    }
    Rng rng(static_cast<uint64_t>(seed));
    // The limit ends the search where suitable ground is scarce, so fewer than COUNT may be
    // placed. It shrinks as count falls: for 10 it starts at 200 tries and is 120 once four are
    // placed.
    for (int tries = 0; tries < count * 20 && count > 0; ++tries) {
      int c = rng.below(lv.width), r = lo + rng.below(hi - lo);
      // Tiles set earlier by this same scatter are fixed too, so none is used twice.
      if (lv.fixedTile[static_cast<size_t>(r) * lv.width + c]) continue;
      if (lv.at(c, r) != on || lv.at(c + 1, r) != on || lv.at(c, r + 1) != on ||
          lv.at(c + 1, r + 1) != on) {
        continue;
      }
      set(c, r, tile);
      --count;
    }
    return true;
  }
  return fail(line, "unknown command " + w[0]);
}

// road C0 R0 C1 R1 ...: straight runs of road between the points; they keep grass (or, over
// water, shallows for a bridge) under them.
bool road(Level& lv, const SourceLine& line, const std::vector<std::string>& w) {
  std::vector<int> pts;
  for (size_t i = 1; i < w.size(); ++i) {
    int v;
    if (!parseInt(w[i], v)) return fail(line, "road C R C R ...");
    pts.push_back(v);
  }
  if (pts.size() < 4 || pts.size() % 2) return fail(line, "road C R C R ...");
  // Remembered to tell afterwards whether this command laid any cell, since roadCells gathers all
  // roads.
  const size_t before = lv.roadCells.size();
  for (size_t i = 0; i + 3 < pts.size(); i += 2) {
    int c = pts[i], r = pts[i + 1];
    const int c1 = pts[i + 2], r1 = pts[i + 3];
    if (c != c1 && r != r1) return fail(line, "road runs must be straight");
    while (true) {
      // Clipped to the map: cells beyond its edges are not laid.
      if (lv.onMap(c, r) && (lv.roadCells.empty() || lv.roadCells.back() != std::make_pair(c, r))) {
        // One run ends where the next begins, and comparing with the last cell keeps that point
        // single: 2 0 2 3 5 3 stores (2, 3) once.
        lv.roadCells.push_back({c, r});
      }
      // Tested after laying, so the end point belongs to the run.
      if (c == c1 && r == r1) break;
      // Each difference is 1, 0 or -1, a step toward the end point. As runs are straight, one of
      // the two stays 0.
      c += (c1 > c) - (c1 < c);
      r += (r1 > r) - (r1 < r);
    }
  }
  if (lv.roadCells.size() == before) leftOut(lv, line, "road");
  return true;
}

// Picks a tile for each road cell from those of its four neighbours that are road, whichever
// command laid them, so separate roads join up. It needs the settled corners for the ground test,
// and the tile grid that makeTiles allocates.
void layRoads(Level& lv) {
  std::set<std::pair<int, int>> cells(lv.roadCells.begin(), lv.roadCells.end());
  const int grass = lv.layout.terrainIndex("grass");
  for (auto [c, r] : lv.roadCells) {
    // Letters are added in the order N, S, E, W, and the comparisons below rely on it: road above
    // and to the right gives "NE" and the tile road_ne.
    std::string links;
    if (cells.count({c, r + 1})) links += 'N';
    if (cells.count({c, r - 1})) links += 'S';
    if (cells.count({c + 1, r})) links += 'E';
    if (cells.count({c - 1, r})) links += 'W';
    bool onGrass = lv.at(c, r) == grass && lv.at(c + 1, r) == grass && lv.at(c, r + 1) == grass &&
                   lv.at(c + 1, r + 1) == grass;
    std::string name;
    if (!onGrass) {
      name = "bridge_ns";
    } else if (links == "NS" || links == "N" || links == "S") {
      name = "road_ns";
    } else if (links == "EW" || links == "E" || links == "W") {
      name = "road_ew";
    } else if (links == "NE" || links == "NW" || links == "SE" || links == "SW") {
      name = std::string("road_") + static_cast<char>(std::tolower(links[0])) +
             static_cast<char>(std::tolower(links[1]));
    } else if (links == "NSE") {
      name = "road_nse";
    } else if (links == "NSW") {
      name = "road_nsw";
    } else {
      name = "road_ns";
    }
    auto it = lv.layout.named.find(name);
    // If the layout lacks the name, the ground tile from makeTiles stays.
    if (it != lv.layout.named.end()) {
      lv.tiles[static_cast<size_t>(r) * lv.width + c] = it->second;
      lv.fixedTile[static_cast<size_t>(r) * lv.width + c] = true;
    }
  }
}

// Road corners are painted last, so the legaliser bends the land round them.
void paintRoadGround(Level& lv) {
  // One number for all roads, higher than that of any shape, so in legalise the land gives way and
  // not the road.
  ++lv.paintCount;
  const int grass = lv.layout.terrainIndex("grass"), shallow = lv.layout.terrainIndex("shallow");
  for (auto [c, r] : lv.roadCells) {
    // The four corners of the cell: layRoads takes a cell as grass only when all of them are.
    for (int dy = 0; dy <= 1; ++dy) {
      for (int dx = 0; dx <= 1; ++dx) {
        int t = lv.at(c + dx, r + dy);
        bool water = lv.layout.terrains[static_cast<size_t>(t)].kind == "water";
        lv.paint(c + dx, r + dy, water ? shallow : grass);
      }
    }
  }
}

std::string valueLines(const std::string& text) {
  return " " + text + "\n";
}

}  // namespace

// Stops at the first problem with false. The map is written in the last step, so an earlier
// failure leaves an existing map file as it was.
bool buildLevel(const std::string& sourceFile, const std::string& src, const std::string& out) {
  std::vector<SourceLine> lines;
  if (!readLines(sourceFile, lines)) return false;
  Level lv;
  // These point into lines, which must not change while they are in use.
  std::vector<const SourceLine*> paints, decorations;
  for (const SourceLine& line : lines) {
    std::vector<std::string> w = words(line.text);
    if (w.empty()) continue;
    // The text after the command with its inner blanks kept, which words would lose. A comment
    // starts at a blank and #: "header Dawn  raid # draft" gives "Dawn  raid".
    auto rest = [&]() {
      std::string s = trim(line.text.substr(line.text.find(w[0]) + w[0].size()));
      size_t hash = s.find(" #");
      return hash == std::string::npos ? s : trim(s.substr(0, hash));
    };
    if (w[0] == "map") {
      lv.mapFile = w.size() == 2 ? w[1] : "";
    } else if (w[0] == "tileset") {
      if (w.size() != 3) return fail(line, "tileset SHEET LAYOUT_FILE");
      lv.tileset = w[1];
      lv.layoutFile = w[2];
    } else if (w[0] == "size") {
      // The product is taken in 64 bits, so a huge width and height cannot overflow and slip under
      // the cell limit.
      if (w.size() != 3 || !parseInt(w[1], lv.width) || !parseInt(w[2], lv.height) ||
          lv.width < 1 || lv.height < 1 || int64_t{lv.width} * lv.height > kMaxCells) {
        return fail(line, "size WIDTH HEIGHT (at least 1 x 15, at most " +
                              std::to_string(kMaxCells) + " cells)");
      }
    } else if (w[0] == "seed") {
      int s = 0;
      if (w.size() != 2 || !parseInt(w[1], s)) return fail(line, "seed N");
      lv.seed = static_cast<uint64_t>(s);
    } else if (w[0] == "header") {
      lv.header = rest();
    } else if (w[0] == "difficulty") {
      lv.difficulty = rest();
    } else if (w[0] == "boss") {
      lv.boss = rest();
    } else if (w[0] == "enemies") {
      lv.enemies = rest();
    } else if (w[0] == "words") {
      // Appended, so the list may be spread over several lines.
      lv.words.insert(lv.words.end(), w.begin() + 1, w.end());
    } else if (w[0] == "fill" || w[0] == "band" || w[0] == "blob" || w[0] == "river" ||
               w[0] == "sprinkle") {
      paints.push_back(&line);
    } else if (w[0] == "stamp" || w[0] == "hangar" || w[0] == "scatter" || w[0] == "road") {
      decorations.push_back(&line);
    } else {
      return fail(line, "unknown command " + w[0]);
    }
  }
  // height starts at 0, so the test for 15 also catches a level with no size line.
  if (lv.mapFile.empty() || lv.tileset.empty() || lv.height < 15 || lv.words.empty() ||
      lv.difficulty.empty() || lv.boss.empty() || lv.enemies.empty()) {
    return fail(sourceFile +
                ": map, tileset, size, words, difficulty, boss and enemies are needed");
  }
  std::vector<SourceLine> layoutLines;
  // Must come before any painting, since terrain and tile names are looked up in the layout.
  if (!readLines(src + "/art/" + lv.layoutFile, layoutLines) ||
      !parseGround(layoutLines, lv.layout)) {
    return false;
  }
  // Every corner starts as terrain 0, the first of the layout, with age 0, so ground left
  // unpainted gives way to any shape.
  lv.corner.assign(static_cast<size_t>(lv.width + 1) * (lv.height + 1), 0);
  lv.stamp.assign(lv.corner.size(), 0);
  for (const SourceLine* l : paints) {
    if (!paintCommand(lv, *l, words(l->text))) return false;
  }
  // Roads are taken out of the decorations first because their ground must be painted before
  // legalise runs. The second pass handles the rest, once there are tiles to replace.
  for (const SourceLine* l : decorations) {
    std::vector<std::string> w = words(l->text);
    if (w[0] == "road" && !road(lv, *l, w)) return false;
  }
  paintRoadGround(lv);
  if (!legalise(lv) || !makeTiles(lv)) return false;
  layRoads(lv);
  for (const SourceLine* l : decorations) {
    std::vector<std::string> w = words(l->text);
    if (w[0] != "road" && !decorate(lv, *l, w)) return false;
  }

  // Every word the director may draw must be an attack word the tables switch on.
  Table attackWords;
  if (!readTable(src + "/data/prototypes_attack_word.txt", attackWords)) return false;
  std::set<std::string> known;
  for (const auto& row : attackWords.rows) known.insert(row.at("name"));
  for (const std::string& word : lv.words) {
    if (!known.count(word)) return fail(sourceFile + ": unknown attack word " + word);
  }

  std::string text =
      "' Made by the content generator from tools/sources/level; edit that, not this.\n";
  text += "header:\n" + valueLines(lv.header);
  text += "map.tileset:\n" + valueLines(lv.tileset);
  text += "map.width:\n" + valueLines(std::to_string(lv.width));
  text += "map.height:\n" + valueLines(std::to_string(lv.height));
  text += "map.terrain:\n";
  for (int r = lv.height - 1; r >= 0; --r) {
    std::string row;
    for (int c = 0; c < lv.width; ++c) {
      row += " " + std::to_string(lv.tiles[static_cast<size_t>(r) * lv.width + c]);
    }
    text += row + "\n";
  }
  text += "ai.difficulty:\n" + valueLines(lv.difficulty);
  text += "ai.boss:\n" + valueLines(lv.boss);
  text += "ai.enemies:\n" + valueLines(lv.enemies);
  // One line: the reader joins value lines with a space each, and the director would read the
  // doubled space between two lines as an empty name.
  std::string wordLine;
  // A word listed twice is written twice.
  for (const std::string& word : lv.words) wordLine += " " + word;
  text += "ai.words:\n" + wordLine + "\n";
  return writeText(out + "/" + lv.mapFile, text);
}
