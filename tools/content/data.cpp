/*
 * Loads three tab-separated tables, checks their rows against one another and against finished
 * files on disk, test-flies the paths and then copies the tables to the output. readTable turns a
 * switched-on row into a map from lower-case column name to field, which text and num look up.
 * Weapons are checked before enemies and enemies before attack words, because each later step
 * looks up names gathered by the earlier one. The sheets and sounds must already be in the output
 * folder. Failed row checks are gathered in ok, so one run reports them together, and copying
 * starts only if ok still holds.
 */
#include "data.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "base/bytes.h"
#include "common.h"

namespace {

// Keeps empty fields, since readTable compares the field count with the header: two tabs in a row
// give an empty field between them, and a tab at the end gives an empty last one.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The pixel size of a BMP, from its information header.
bool bmpSize(const std::string& path, int& w, int& h) {
  std::string bytes;
  if (!readText(path, bytes) || bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') {
    return false;
  }
  const auto* header = reinterpret_cast<const uint8_t*>(bytes.data());
  // Width sits at byte 18 and height at byte 22, four bytes each, so the 26-byte minimum above
  // covers both reads. The cast keeps the sign, so the negative height of a top-down bitmap comes
  // back negative.
  w = static_cast<int32_t>(le32(header + 18));
  h = static_cast<int32_t>(le32(header + 22));
  return true;
}

// A missing or malformed field gives -1e9. That is below every lower limit tested in
// checkAndCopyData, so the range checks refuse it without a separate test for absence.
double num(const std::map<std::string, std::string>& row, const std::string& key) {
  double v = 0;
  auto it = row.find(key);
  if (it == row.end() || !parseNumber(it->second, v)) return -1e9;
  return v;
}

std::string text(const std::map<std::string, std::string>& row, const std::string& key) {
  auto it = row.find(key);
  return it == row.end() ? "" : it->second;
}

}  // namespace

bool readTable(const std::string& path, Table& table) {
  std::vector<SourceLine> lines;
  if (!readLines(path, lines) || lines.empty()) return fail("cannot read table " + path);
  table.header = splitTabs(lines[0].text);
  for (std::string& k : table.header) k = lower(k);
  // A row of the wrong shape turns the result false but reading goes on, so one run names them
  // all.
  bool ok = true;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& t = lines[i].text;
    if (t.empty()) continue;
    std::vector<std::string> fields = splitTabs(t);
    // Switched-off example rows are held to the same shape, so switching one on just works.
    if (fields.size() != table.header.size()) {
      ok = fail(lines[i], "has " + std::to_string(fields.size()) + " fields, the header " +
                              std::to_string(table.header.size()));
      continue;
    }
    // The first character of a row is its switch: just a lower-case x lets it into the table.
    if (t[0] != 'x') continue;
    std::map<std::string, std::string> row;
    for (size_t k = 0; k < fields.size(); ++k) row[table.header[k]] = fields[k];
    table.rows.push_back(row);
  }
  return ok;
}

bool checkAndCopyData(const std::string& src, const std::string& out, const PathSet& paths) {
  Table weapons, enemies, words;
  const std::string dataSrc = src + "/data/";
  if (!readTable(dataSrc + "prototypes_weapon.txt", weapons) ||
      !readTable(dataSrc + "prototypes_enemy.txt", enemies) ||
      !readTable(dataSrc + "prototypes_attack_word.txt", words)) {
    return false;
  }
  bool ok = true;
  const std::set<std::string> bulletKinds = {"player_iter0",   "option_iter2",    "enemy_iter0",
                                             "bossLeft_iter0", "bossRight_iter0", "bossBody_iter0"};
  std::set<std::string> weaponNames, usedKinds;
  for (const auto& w : weapons.rows) {
    std::string name = text(w, "name");
    if (!weaponNames.insert(name).second) ok = fail("weapon " + name + " is listed twice");
    if (!bulletKinds.count(text(w, "bullet"))) ok = fail("weapon " + name + ": unknown bullet");
    usedKinds.insert(text(w, "bullet"));
    if (!exists(out + "/Graphics/" + text(w, "icon") + ".bmp")) {
      ok = fail("weapon " + name + ": no icon sheet " + text(w, "icon"));
    }
    if (!exists(out + "/Sound/" + text(w, "firingsound") + ".wav")) {
      ok = fail("weapon " + name + ": no firing sound " + text(w, "firingsound"));
    }
    // The negated comparison also refuses NaN, which parseNumber accepts and for which a plain "<=
    // 0" would be false.
    if (!(num(w, "reloadtime") > 0)) ok = fail("weapon " + name + ": reload time must be > 0");
  }
  for (const std::string& k : bulletKinds) {
    if (!usedKinds.count(k)) ok = fail("no weapon fires the bullet kind " + k);
  }
  for (const char* needed : {"player_iter0", "option_iter2"}) {
    if (!weaponNames.count(needed)) ok = fail(std::string("the weapon ") + needed + " is missing");
  }

  std::map<std::string, EnemyBuild> builds;
  for (const auto& e : enemies.rows) {
    std::string name = text(e, "name");
    if (builds.count(name)) ok = fail("enemy " + name + " is listed twice");
    if (!weaponNames.count(text(e, "weapon"))) ok = fail("enemy " + name + ": unknown weapon");
    int sw = 0, sh = 0;
    std::string sheet = text(e, "spritesheet");
    // Cells count from 0 in steps of 32 pixels. On a sheet 64 wide, spritesheet_x 1 ends at 64 and
    // fits, while 2 would end at 96 and is refused.
    if (!bmpSize(out + "/Graphics/" + sheet + ".bmp", sw, sh)) {
      ok = fail("enemy " + name + ": no sheet " + sheet);
    } else if (num(e, "spritesheet_x") < 0 || num(e, "spritesheet_y") < 0 ||
               (num(e, "spritesheet_x") + 1) * 32 > sw || (num(e, "spritesheet_y") + 1) * 32 > sh) {
      ok = fail("enemy " + name + ": its cell lies outside " + sheet);
    }
    // The values are matched to the members of EnemyBuild by position, so their order here must
    // follow the struct.
    EnemyBuild b{num(e, "width"),    num(e, "height"),       num(e, "offset_x"),
                 num(e, "offset_y"), num(e, "max_velocity"), num(e, "acceleration")};
    // Offset and size together must stay within the cell: offset 4 with width 24 ends at 28 and
    // fits, offset 10 with width 24 ends at 34 and does not.
    if (b.width <= 0 || b.height <= 0 || b.offsetX < 0 || b.offsetY < 0 ||
        b.offsetX + b.width > 32 || b.offsetY + b.height > 32) {
      ok = fail("enemy " + name + ": its hit box must lie inside its 32 x 32 cell");
    }
    if (!(b.maxVelocity > 0) || !(b.acceleration > 0) || !(num(e, "armor") > 0)) {
      ok = fail("enemy " + name + ": armor, max_velocity and acceleration must be > 0");
    }
    // Stored even when a check failed, so an attack word that names this enemy does not draw a
    // second, misleading "no enemy" message.
    builds[name] = b;
  }
  if (!builds.count("iter0")) ok = fail("the demo's enemy iter0 is missing");

  std::printf("%-16s %-10s %-10s %8s %8s %6s  %s\n", "flight", "enemy", "path", "visible", "total",
              "shots", "first shot");
  auto fly = [&](const std::string& label, const std::string& enemy, const std::string& path,
                 double ox, double oy) {
    auto p = paths.find(path);
    if (p == paths.end()) return fail(label + ": no path " + path);
    if (!builds.count(enemy)) return fail(label + ": no enemy " + enemy);
    bool good = true;
    // Frame times of a fast and a slow machine: the shape must hold for both.
    for (double dt : {1.0 / 80, 1.0 / 50}) {
      FlightReport r = simulateFlight(p->second, builds[enemy], ox, oy, dt);
      // The step of 1/80 is 0.0125 and prints the report line; 1/50 is 0.02 and is checked without
      // printing, so a flight takes one line.
      if (dt < 0.015) {
        std::printf("%-16s %-10s %-10s %7.1fs %7.1fs %6d  %.1fs\n", label.c_str(), enemy.c_str(),
                    path.c_str(), r.visibleTime, r.totalTime, r.shots, r.firstShot);
      }
      if (!r.everVisible || r.visibleTime < 2.0) good = fail(label + ": on screen too briefly");
      if (!r.endsOffScreen) good = fail(label + ": its path ends while it is still on screen");
    }
    return good;
  };
  // fly stands left of && so that it runs, and prints its line, even after an earlier failure.
  ok = fly("demo left", "iter0", "path25", 0, -32) && ok;
  ok = fly("demo right", "iter0", "path27", 0, -32) && ok;
  std::set<std::string> wordNames;
  for (const auto& w : words.rows) {
    std::string name = text(w, "name"), path = text(w, "pathname");
    if (!wordNames.insert(name).second) ok = fail("attack word " + name + " is listed twice");
    if (path != lower(path)) ok = fail("attack word " + name + ": path names are lower case");
    if (!(num(w, "numenemies") >= 1) || !(num(w, "spawndelay") > 0)) {
      ok = fail("attack word " + name + ": needs numenemies >= 1 and spawndelay > 0");
    }
    ok = fly(name, text(w, "enemyprototypename"), path, 0, 0) && ok;
  }
  if (!ok) return false;

  // The raw text is copied, not the parsed rows, so switched-off rows and the header's own letter
  // case are kept.
  for (const char* f :
       {"prototypes_weapon.txt", "prototypes_enemy.txt", "prototypes_attack_word.txt"}) {
    std::string body;
    if (!readText(dataSrc + f, body) || !writeText(out + "/Data/" + f, body)) return false;
  }
  return true;
}
