/*
 * Turns a line-based art script into finished sheet images. Palette, font and sprite lines fill
 * tables in one Compiler, and the drawing commands write palette characters, each with its light
 * direction, into the grid of the current sheet. Sprite colours are worked out only in
 * finishSheet, which derives bevels, shadows and the outline from the whole grid, then writes a
 * BMP or stores the image in a map. A new sheet line finishes the sheet before it, so the last one
 * needs the finishSheet call that both entry points make after parsing.
 */
#include "sprites.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common.h"
#include "image.h"
#include "tiles.h"

namespace {

// A palette entry: a fixed colour, or a material whose ramp (darkest first) is picked by light.
struct Material {
  std::vector<uint32_t> colours;
  int z = 1;  // materials see lower neighbours as their edge; fixed colours default to 0
  bool ramp = false;
};

// Vector from the surface towards the light. y grows down the sheet, so the default shines from
// the upper left. It need not have length 1, because finishSheet divides by its length.
struct Light {
  double x = -0.45, y = -0.75, z = 0.5;
};

struct Glyph {
  std::vector<std::string> rows;
};

// The grid keeps palette characters, not colours, because shading must know which material each
// neighbour is made of. grid and lights hold one entry per pixel, row by row, and must stay the
// same size.
struct Sheet {
  std::string name;
  int width = 0, height = 0, cellW = 0, cellH = 0;
  bool outline = false;
  uint32_t outlineColour = 0;
  std::vector<char> grid;     // '.' is transparent
  std::vector<Light> lights;  // per pixel, so placed sprites can tilt their light
  Image background;           // ground sheets start from their painted tiles
  bool hasBackground = false;

  char at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return '.';
    return grid[static_cast<size_t>(y) * width + x];
  }
  // Later pixels replace earlier ones together with their light, while '.' leaves what is there,
  // so drawing can't erase. Pixels off the sheet are dropped, but cell borders do not clip.
  void put(int x, int y, char c, const Light& light) {
    if (x < 0 || y < 0 || x >= width || y >= height || c == '.') return;
    grid[static_cast<size_t>(y) * width + x] = c;
    lights[static_cast<size_t>(y) * width + x] = light;
  }
};

struct Compiler {
  std::map<char, Material> palette;
  std::map<std::string, std::vector<std::string>> sprites;
  std::map<char, Glyph> font;
  Sheet sheet;
  bool haveSheet = false;
  std::string artFolder, outFolder;
  std::map<std::string, Image>* kept = nullptr;  // when set, sheets are kept here, not written

  bool parseFile(const std::string& path);
  bool finishSheet();
  bool placeRows(const SourceLine& line, const std::vector<std::string>& rows, int x0, int y0,
                 const std::vector<std::string>& options);
  bool text(const SourceLine& line, const std::vector<std::string>& w);
  bool plate(const SourceLine& line, const std::vector<std::string>& w);
  bool loadFont(const std::string& path);
};

bool isClear(char c) {
  return c == '.' || c == ' ';
}

// Expands the rows of a grid block: sym mirrors each row, symodd mirrors all but the last char.
std::vector<std::string> expandRows(const std::vector<std::string>& rows, const std::string& mode) {
  // For the row "abc", sym gives "abccba" and symodd gives "abcba", with the last typed character
  // as the centre column. With another mode the rows come back unchanged.
  std::vector<std::string> out;
  for (const std::string& r : rows) {
    std::string full = r;
    if (mode == "sym" || mode == "symodd") {
      std::string mirrored(r.rbegin(), r.rend());
      if (mode == "symodd" && !mirrored.empty()) mirrored.erase(0, 1);
      full += mirrored;
    }
    out.push_back(full);
  }
  return out;
}

// Walks the target pixels and looks up the source character for each, so squeezing leaves no
// holes. The options act on this placement alone and the stored sprite stays as it was. After an
// error some pixels may already be in the grid, but the false result ends the compile.
bool Compiler::placeRows(const SourceLine& line, const std::vector<std::string>& source, int x0,
                         int y0, const std::vector<std::string>& options) {
  if (!haveSheet) return fail(line, "sprite placed before any sheet");
  std::vector<std::string> rows = source;
  Light light;
  double scaleLeft = 1.0, scaleRight = 1.0;
  bool mirror = false, flip = false;
  std::map<char, char> recolour;
  for (const std::string& o : options) {
    std::string k, v;
    if (o == "mirror") {
      mirror = true;
    } else if (o == "flip") {
      flip = true;
    } else if (splitKeyValue(o, k, v) && k == "light") {
      if (std::sscanf(v.c_str(), "%lf,%lf", &light.x, &light.y) != 2) {
        return fail(line, "light=X,Y expected");
      }
    } else if (splitKeyValue(o, k, v) && k == "squeeze") {
      if (std::sscanf(v.c_str(), "%lf,%lf", &scaleLeft, &scaleRight) != 2) {
        return fail(line, "squeeze=LEFT,RIGHT expected");
      }
    } else if (splitKeyValue(o, k, v) && k == "recolour") {
      for (size_t i = 0; i + 2 < v.size() + 1; i += 4) {
        if (i + 2 >= v.size() || v[i + 1] != ':') return fail(line, "recolour=a:b,c:d expected");
        recolour[v[i]] = v[i + 2];
      }
    } else if (o != "sym" && o != "symodd") {
      return fail(line, "unknown option " + o);
    }
  }
  int h = static_cast<int>(rows.size());
  int w = 0;
  for (const std::string& r : rows) w = std::max(w, static_cast<int>(r.size()));
  const double centre = (w - 1) / 2.0;
  for (int y = 0; y < h; ++y) {
    const std::string& r = rows[static_cast<size_t>(flip ? h - 1 - y : y)];
    for (int x = 0; x < w; ++x) {
      // Squeezing narrows one side of a symmetric design, which reads as a roll.
      double d = x - centre;
      // With five columns and a left scale of 0.5, x = 1 reads column 2 - 1 / 0.5 = 0, and x = 0
      // reads column -2, which is skipped. The left half thus takes up half its room.
      double sx = centre + d / (d < 0 ? scaleLeft : scaleRight);
      int src = static_cast<int>(std::lround(sx));
      // Mirroring comes after the squeeze, so LEFT and RIGHT mean the sides as seen on the sheet.
      // It counts from the widest row, as if short rows were padded with transparent pixels.
      if (mirror) src = w - 1 - src;
      if (src < 0 || src >= static_cast<int>(r.size())) continue;
      char c = r[static_cast<size_t>(src)];
      if (isClear(c)) continue;
      auto rc = recolour.find(c);
      if (rc != recolour.end()) c = rc->second;
      // Checked after recolouring, so it is the replacement that must exist. finishSheet reads
      // materials with palette[c], which would quietly add an empty one for an unknown character.
      if (!palette.count(c)) return fail(line, std::string("colour not in palette: ") + c);
      sheet.put(x0 + x, y0 + y, c, light);
    }
  }
  return true;
}

bool Compiler::loadFont(const std::string& path) {
  std::vector<SourceLine> lines;
  if (!readLines(path, lines)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = trim(lines[i].text);
    if (!startsWith(t, "glyph ")) continue;
    std::string name = trim(t.substr(6));
    char c = name == "space" ? ' ' : name[0];
    Glyph g;
    // Stops on the end line, and the outer loop then steps past it. Rows are trimmed, so a left
    // margin has to be drawn with '.'.
    while (++i < lines.size() && trim(lines[i].text) != "end")
      g.rows.push_back(trim(lines[i].text));
    font[c] = g;
  }
  return true;
}

int glyphWidth(const Glyph& g) {
  int w = 0;
  for (const std::string& r : g.rows) w = std::max(w, static_cast<int>(r.size()));
  return w;
}

// text X|center Y SCALE MATERIAL WORDS... ; the text is set in the font, each dot a scale block.
bool Compiler::text(const SourceLine& line, const std::vector<std::string>& w) {
  if (w.size() < 6) return fail(line, "text X|center Y SCALE MATERIAL TEXT");
  int y = 0, scale = 1, spacing = 1, bold = 0;
  if (!parseInt(w[2], y) || !parseInt(w[3], scale)) return fail(line, "bad text numbers");
  char m = w[4][0];
  if (!palette.count(m)) return fail(line, "text material not in palette");
  std::string s;
  for (size_t i = 5; i < w.size(); ++i) {
    std::string k, v;
    if (splitKeyValue(w[i], k, v) && k == "spacing") {
      if (!parseInt(v, spacing)) return fail(line, "bad spacing");
      continue;
    }
    if (splitKeyValue(w[i], k, v) && k == "bold") {
      if (!parseInt(v, bold)) return fail(line, "bad bold");
      continue;
    }
    if (!s.empty()) s += ' ';
    s += w[i];
  }
  int total = 0;
  for (char c : s) {
    auto g = font.find(c);
    if (g == font.end()) return fail(line, std::string("no glyph for ") + c);
    total += (glyphWidth(g->second) + spacing) * scale;
  }
  // No gap follows the last glyph. Two glyphs 5 wide with spacing 1 and scale 2 give 12 + 12 - 2 =
  // 22, so center on a sheet 100 wide starts at x = 39.
  total -= spacing * scale;
  int x = 0;
  if (w[1] == "center") {
    x = (sheet.width - total) / 2;
  } else if (!parseInt(w[1], x)) {
    return fail(line, "bad text x");
  }
  Light light;
  for (char c : s) {
    const Glyph& g = font[c];
    for (size_t gy = 0; gy < g.rows.size(); ++gy) {
      for (size_t gx = 0; gx < g.rows[gy].size(); ++gx) {
        if (isClear(g.rows[gy][gx])) continue;
        // bold thickens each dot to the right and down without changing the advance: scale 2 with
        // bold 1 draws 3 x 3 blocks that are still 2 pixels apart.
        for (int by = 0; by < scale + bold; ++by) {
          for (int bx = 0; bx < scale + bold; ++bx) {
            sheet.put(x + static_cast<int>(gx) * scale + bx, y + static_cast<int>(gy) * scale + by,
                      m, light);
          }
        }
      }
    }
    x += (glyphWidth(g) + spacing) * scale;
  }
  return true;
}

// plate X Y W H MATERIAL [r=N]: a rounded panel.
bool Compiler::plate(const SourceLine& line, const std::vector<std::string>& w) {
  int x0, y0, pw, ph, r = 3;
  if (w.size() < 6 || !parseInt(w[1], x0) || !parseInt(w[2], y0) || !parseInt(w[3], pw) ||
      !parseInt(w[4], ph)) {
    return fail(line, "plate X Y W H MATERIAL [r=N]");
  }
  char m = w[5][0];
  if (!palette.count(m)) return fail(line, "plate material not in palette");
  if (w.size() > 6) {
    std::string k, v;
    if (!splitKeyValue(w[6], k, v) || k != "r" || !parseInt(v, r)) return fail(line, "r=N");
  }
  Light light;
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      // How far the pixel lies beyond the straight part of the side, 0 in the middle. With r = 3,
      // pixel (0, 0) gives 9 + 9 = 18, more than 9, and is cut, while (1, 1) gives 8 and stays.
      int dx = std::max({r - x, x - (pw - 1 - r), 0});
      int dy = std::max({r - y, y - (ph - 1 - r), 0});
      if (dx * dx + dy * dy > r * r) continue;
      sheet.put(x0 + x, y0 + y, m, light);
    }
  }
  return true;
}

// Works in passes: the distance of each ramp pixel from its material's edge, shading from the
// slope of that distance, then the outline. The palette is read here, not when pixels are placed,
// so a colour line before the next sheet line also changes pixels already drawn.
bool Compiler::finishSheet() {
  if (!haveSheet) return true;
  Sheet& s = sheet;
  Image img = s.hasBackground ? s.background : Image(s.width, s.height);
  auto cellOf = [&](int x, int y) { return std::make_pair(x / s.cellW, y / s.cellH); };
  // Tells whether q continues the surface of p. It is not symmetric: a material with z 1 ends at a
  // neighbour with z 0, while the lower one runs on under it. Different characters with equal z
  // end at each other, and a cell border ends every surface.
  auto inside = [&](int px, int py, int qx, int qy) {
    if (qx < 0 || qy < 0 || qx >= s.width || qy >= s.height) return false;
    if (cellOf(px, py) != cellOf(qx, qy)) return false;
    char c = s.at(px, py), d = s.at(qx, qy);
    if (isClear(d)) return false;
    if (c == d) return true;
    return palette[d].z > palette[c].z;
  };
  const int cap = 3;
  std::vector<int> height(static_cast<size_t>(s.width) * s.height, 0);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      char c = s.at(x, y);
      if (isClear(c) || !palette[c].ramp) continue;
      int d = cap;
      // Searches square rings outwards, and the first ring that leaves the surface gives the
      // height: 1 at an edge, 2 one pixel in, 3 from there on. The middle of a large area is
      // therefore level.
      for (int r = 1; r < cap && d == cap; ++r) {
        for (int dy = -r; dy <= r && d == cap; ++dy) {
          for (int dx = -r; dx <= r; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
            if (!inside(x, y, x + dx, y + dy)) {
              d = r;
              break;
            }
          }
        }
      }
      height[static_cast<size_t>(y) * s.width + x] = d;
    }
  }
  auto h = [&](int px, int py, int qx, int qy) {
    if (!inside(px, py, qx, qy)) return 0;
    if (s.at(qx, qy) != s.at(px, py)) return cap;  // a raised neighbour counts as a full plateau
    return height[static_cast<size_t>(qy) * s.width + qx];
  };
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      char c = s.at(x, y);
      if (isClear(c)) continue;
      const Material& m = palette[c];
      if (!m.ramp) {
        img.set(x, y, m.colours[0]);
        continue;
      }
      // Sobel gradient of the distance field: the material reads as a bevelled plate.
      double gx = (h(x, y, x + 1, y - 1) + 2 * h(x, y, x + 1, y) + h(x, y, x + 1, y + 1)) -
                  (h(x, y, x - 1, y - 1) + 2 * h(x, y, x - 1, y) + h(x, y, x - 1, y + 1));
      double gy = (h(x, y, x - 1, y + 1) + 2 * h(x, y, x, y + 1) + h(x, y, x + 1, y + 1)) -
                  (h(x, y, x - 1, y - 1) + 2 * h(x, y, x, y - 1) + h(x, y, x + 1, y - 1));
      const Light& l = s.lights[static_cast<size_t>(y) * s.width + x];
      // The slope becomes a surface normal, and 0.18 sets how steep a bevel looks. On a long left
      // edge the neighbours are 0 and 2 high, so gx = 8 and nx = -1.44, leaning left.
      double nx = -gx * 0.18, ny = -gy * 0.18, nz = 1.0;
      double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
      double ll = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
      double intensity = (nx * l.x + ny * l.y + nz * l.z) / (nl * ll);
      int n = static_cast<int>(m.colours.size());
      // Maps intensity -0.25 to 0.95 onto the ends of the ramp. With five steps and the default
      // light, a level pixel has intensity 0.50 and gets step 2, a long left edge 0.65 and step 3,
      // a right edge -0.08 and step 1.
      double t = (intensity + 0.25) / 1.2;
      int idx = static_cast<int>(std::lround(t * (n - 1)));
      // Something raised just up-left of this pixel throws a short shadow on it.
      char ul = s.at(x - 1, y - 1), up = s.at(x, y - 1);
      // The isClear tests must come first: off the sheet at() gives '.', but -1 / 16 truncates to
      // 0, so the cell test alone would take column -1 for cell 0.
      if ((!isClear(ul) && palette[ul].z > m.z && cellOf(x - 1, y - 1) == cellOf(x, y)) ||
          (!isClear(up) && palette[up].z > m.z && cellOf(x, y - 1) == cellOf(x, y))) {
        idx -= 1;
      }
      idx = std::clamp(idx, 0, n - 1);
      img.set(x, y, m.colours[static_cast<size_t>(idx)]);
    }
  }
  if (s.outline) {
    Image out = img;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        // Neighbours are tested in the character grid, which the outline does not change, so the
        // line stays one pixel wide. It lies outside the shape, so a shape touching its cell
        // border gets none there.
        if (!isClear(s.at(x, y))) continue;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
          int qx = x + dx[k], qy = y + dy[k];
          if (qx < 0 || qy < 0 || qx >= s.width || qy >= s.height) continue;
          if (cellOf(x, y) != cellOf(qx, qy) || isClear(s.at(qx, qy))) continue;
          out.set(x, y, s.outlineColour);
          break;
        }
      }
    }
    img = out;
  }
  haveSheet = false;
  if (kept) {
    (*kept)[s.name] = img;
    return true;
  }
  return writeBmp(outFolder + "/" + s.name + ".bmp", img);
}

// Runs the commands in order and stops at the first failure. An included file goes through this
// same method on the same state, and its path starts from artFolder, not from the including file's
// folder.
bool Compiler::parseFile(const std::string& path) {
  std::vector<SourceLine> lines;
  if (!readLines(path, lines)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const SourceLine& line = lines[i];
    std::vector<std::string> w = words(line.text);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    if (cmd == "include") {
      if (w.size() != 2 || !parseFile(artFolder + "/" + w[1])) return fail(line, "include failed");
    } else if (cmd == "font") {
      if (w.size() != 2 || !loadFont(artFolder + "/" + w[1])) return fail(line, "font failed");
    } else if (cmd == "colour" || cmd == "ramp") {
      if (w.size() < 3 || w[1].size() != 1) return fail(line, cmd + " CHAR RRGGBB...");
      Material m;
      m.ramp = cmd == "ramp";
      m.z = m.ramp ? 1 : 0;
      for (size_t k = 2; k < w.size(); ++k) {
        std::string key, value;
        uint32_t c = 0;
        if (splitKeyValue(w[k], key, value) && key == "z") {
          if (!parseInt(value, m.z)) return fail(line, "bad z");
        } else if (parseColour(w[k], c)) {
          m.colours.push_back(c);
        } else {
          return fail(line, "bad colour " + w[k]);
        }
      }
      if (m.colours.empty() || (!m.ramp && m.colours.size() != 1)) {
        return fail(line, "a colour has one value, a ramp two or more");
      }
      palette[w[1][0]] = m;
    } else if (cmd == "sheet") {
      if (!finishSheet()) return false;
      Sheet s;
      if (w.size() < 6 || !parseInt(w[2], s.width) || !parseInt(w[3], s.height) ||
          !parseInt(w[4], s.cellW) || !parseInt(w[5], s.cellH)) {
        return fail(line, "sheet NAME W H CELLW CELLH [outline=RRGGBB]");
      }
      s.name = w[1];
      for (size_t k = 6; k < w.size(); ++k) {
        std::string key, value;
        if (splitKeyValue(w[k], key, value) && key == "ground") {
          std::vector<SourceLine> groundLines;
          TileLayout layout;
          if (!readLines(artFolder + "/" + value, groundLines) ||
              !parseGround(groundLines, layout)) {
            return fail(line, "cannot read ground " + value);
          }
          // Roads follow the ground because each piece fills its whole tile. The painted tiles are
          // only a backdrop: the grid stays '.', so they are neither lit nor seen as neighbours.
          s.background = Image(s.width, s.height);
          paintGround(layout, s.background);
          paintRoads(layout, s.background);
          s.hasBackground = true;
        } else if (splitKeyValue(w[k], key, value) && key == "outline" &&
                   parseColour(value, s.outlineColour)) {
          s.outline = true;
        } else {
          return fail(line, "bad sheet option " + w[k]);
        }
      }
      s.grid.assign(static_cast<size_t>(s.width) * s.height, '.');
      s.lights.assign(s.grid.size(), Light{});
      sheet = s;
      haveSheet = true;
    } else if (cmd == "sprite") {
      // sprite NAME X Y [options]; grid rows follow up to "end".
      int x = 0, y = 0;
      if (w.size() < 4 || !parseInt(w[2], x) || !parseInt(w[3], y)) {
        return fail(line, "sprite NAME X Y [sym|symodd] [options]");
      }
      std::vector<std::string> rows;
      size_t start = i;
      while (++i < lines.size() && trim(lines[i].text) != "end")
        rows.push_back(trim(lines[i].text));
      if (i >= lines.size()) return fail(lines[start], "sprite without end");
      std::string mode;
      std::vector<std::string> options(w.begin() + 4, w.end());
      for (const std::string& o : options) {
        if (o == "sym" || o == "symodd") mode = o;
      }
      // Stored with the mirrored half already added, so place needs no sym. If both modes are
      // given, the last one counts.
      sprites[w[1]] = expandRows(rows, mode);
      if (!placeRows(line, sprites[w[1]], x, y, options)) return false;
    } else if (cmd == "place") {
      int x = 0, y = 0;
      if (w.size() < 4 || !parseInt(w[2], x) || !parseInt(w[3], y)) {
        return fail(line, "place NAME X Y [options]");
      }
      auto it = sprites.find(w[1]);
      if (it == sprites.end()) return fail(line, "no sprite " + w[1]);
      if (!placeRows(line, it->second, x, y, std::vector<std::string>(w.begin() + 4, w.end()))) {
        return false;
      }
    } else if (cmd == "text") {
      if (!text(line, w)) return false;
    } else if (cmd == "plate") {
      if (!plate(line, w)) return false;
    } else {
      return fail(line, "unknown command " + cmd);
    }
  }
  return true;
}

}  // namespace

bool buildSprites(const std::string& sourceFile, const std::string& artFolder,
                  const std::string& outFolder) {
  Compiler c;
  c.artFolder = artFolder;
  c.outFolder = outFolder;
  if (!c.parseFile(sourceFile)) return false;
  return c.finishSheet();
}

bool renderSprites(const std::string& sourceFile, const std::string& artFolder,
                   std::map<std::string, Image>& sheets) {
  Compiler c;
  c.artFolder = artFolder;
  // A non-null map sends the sheets to memory, so outFolder is not needed. The map may already
  // hold some sheets when the result is false.
  c.kept = &sheets;
  if (!c.parseFile(sourceFile)) return false;
  return c.finishSheet();
}
