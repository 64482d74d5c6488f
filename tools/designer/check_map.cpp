/*
 * Compares the text of a map file with what the game makes of it and reports the differences.
 * checkMapFile reads the bytes once and keeps two views of them: the raw lines, and the parsed
 * settings, whose line numbers point back into the raw lines. Line and setting checks run first;
 * sizes and tileset are then gathered in a Grid for the terrain check, where a size of 0 means
 * unusable and turns that check off. At the end loadMap itself is run, to catch a refusal that
 * none of these checks explained.
 */
#include "check_map.h"

#include <cstdio>
#include <set>
#include <vector>

#include "base/text_file.h"
#include "base/text_number.h"
#include "check_data.h"
#include "data/attack_words.h"
#include "data/field_list.h"
#include "game/game.h"
#include "gfx/sprite_sheet.h"
#include "map/map.h"
#include "map/map_file.h"

namespace {

// Has to stay 1 << 4, the frame shift the tileset is loaded with in checkMapFile, or
// outsideTileset measures the wrong frames.
constexpr int32_t kTile = 16;
constexpr int32_t kPlayfieldColumns = 11;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool knownKey(const std::string& key) {
  for (const CMapKey& known : kMapKeys) {
    if (key == known.key) return true;
  }
  return false;
}

// The setting of that key that counts: the last one.
const CMapSetting* lastSetting(const std::vector<CMapSetting>& settings, const std::string& key) {
  // Points into the caller's vector, so it holds only while that vector is unchanged; null when
  // the key is absent.
  const CMapSetting* last = nullptr;
  for (const CMapSetting& setting : settings) {
    if (setting.key == key) last = &setting;
  }
  return last;
}

int32_t lineOf(const CMapSetting* setting) {
  return setting ? setting->keyLine : 0;
}

bool valueLine(const std::string& line) {
  return !line.empty() && line[0] == ' ';
}

bool otherLine(const std::string& line) {
  std::string key;
  return !mapKeyLine(line, key) && !valueLine(line);
}

void checkLines(CReport& report, const std::string& file, const std::vector<std::string>& lines) {
  std::string current;  // the setting value lines join
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const auto number = static_cast<int32_t>(i + 1);
    std::string key;
    if (mapKeyLine(line, key)) {
      // Unknown settings become current too: the value lines below them belong to them, not to the
      // known setting before.
      current = key;
      if (!knownKey(key)) {
        reportWarning(report, file, number,
                      "setting " + quoted(key) + " is not one the game reads: it is ignored");
      }
    } else if (valueLine(line)) {
      // npos means a line of spaces alone, which passes without a word. Otherwise the last visible
      // character decides, so " map.width:  " is still seen to end in a colon.
      const size_t last = line.find_last_not_of(' ');
      if (current.empty() && last != std::string::npos) {
        reportWarning(report, file, number, "value line before any setting: it is ignored");
      } else if (last != std::string::npos && line[last] == ':') {
        reportWarning(report, file, number,
                      "ends in \":\" but starts with a space, so it is a value of " +
                          quoted(current) + ", not a setting");
      }
    } else if (!line.empty() && line[0] != '\'') {
      std::string message =
          line[0] == '\t'
              ? "starts with a TAB: value lines start with a space, so the reader ignores it"
              : "neither a setting (no \":\" at its end) nor a value (no space in front): the "
                "reader ignores it";
      // Runs over further lines of this sort to the next setting or value line. After "map.width:"
      // and " 11", a "map.height" without its colon followed by " 20" sends the 20 to map.width,
      // and the message has to say so.
      size_t next = i + 1;
      while (next < lines.size() && otherLine(lines[next])) ++next;
      if (!current.empty() && next < lines.size() && valueLine(lines[next])) {
        message += ", and the value lines below it join " + quoted(current);
      }
      reportWarning(report, file, number, message);
    }
  }
}

void checkSettings(CReport& report, const std::string& file,
                   const std::vector<CMapSetting>& settings) {
  for (size_t i = 0; i < settings.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (settings[j].key == settings[i].key && knownKey(settings[i].key)) {
        reportWarning(report, file, settings[i].keyLine,
                      quoted(settings[i].key) + " again: this value replaces the one of line " +
                          std::to_string(settings[j].keyLine));
        break;
      }
    }
  }
  for (const CMapKey& key : kMapKeys) {
    // mapSetting gives an empty string both for a missing setting and for an empty one;
    // lastSetting then tells them apart, since only the latter has a line to point at.
    if (!key.required || !mapSetting(settings, key.key).empty()) continue;
    const CMapSetting* setting = lastSetting(settings, key.key);
    if (setting) {
      reportError(report, file, setting->keyLine,
                  quoted(key.key) + " is empty: the game refuses the map");
    } else {
      reportError(report, file, 0,
                  std::string("no \"") + key.key + "\" setting: the game refuses the map");
    }
  }
}

// A width or height as loadMap reads it; 0 when it is not usable.
int32_t checkSize(CReport& report, const std::string& file,
                  const std::vector<CMapSetting>& settings, const char* key) {
  const CMapSetting* setting = lastSetting(settings, key);
  const std::string value = mapSetting(settings, key);
  if (value.empty()) return 0;
  const int32_t line = lineOf(setting);
  const std::string misread = numberMisread(value);
  // Only a warning: the check goes on with the number as it was read. The brackets build a
  // std::string first, since two plain C strings cannot be added.
  if (!misread.empty())
    reportWarning(report, file, line, key + (" " + quoted(value)) + " " + misread);
  const double read = textToNumber(value);
  const int32_t size = roundToInt(read);
  // Judged after rounding: 0.4 becomes 0 and is refused, while 11.3 becomes 11 and only earns the
  // warning below.
  if (size <= 0) {
    reportError(report, file, line,
                std::string(key) + " " + std::to_string(size) + ": the game refuses the map");
    return 0;
  }
  if (read != size) {
    reportWarning(report, file, line,
                  std::string(key) + " " + number(read) + " rounds to " + std::to_string(size));
  }
  return size;
}

struct Grid {
  int32_t width = 0;
  int32_t height = 0;
  const CSpriteSheet* tileset = nullptr;
  std::string tilesetName;
};

// Where tile t lies outside the tileset, why; empty when the sheet holds it.
std::string outsideTileset(const Grid& grid, int32_t tile) {
  // Without a sheet there is nothing to measure by, and one that failed to load is reported once
  // in checkMapFile, not for every tile.
  if (!grid.tileset) return std::string();
  const IntPair frame = tileFrame(tile, tilesetColumns(grid.tileset));
  // The frame's far edges in pixels, widened before the multiplication, where a huge frame number
  // would overflow 32 bits. Frame (3, 2) ends at 64 and 48, so a sheet of exactly 64 x 48 still
  // holds it.
  const int64_t right = int64_t{frame.x + 1} * kTile, bottom = int64_t{frame.y + 1} * kTile;
  if (frame.x >= 0 && frame.y >= 0 && right <= grid.tileset->imageWidth &&
      bottom <= std::abs(grid.tileset->imageHeight)) {
    return std::string();
  }
  return "is frame (" + std::to_string(frame.x) + ", " + std::to_string(frame.y) +
         "), outside the tileset " + quoted(grid.tilesetName) + " of " +
         std::to_string(grid.tileset->imageWidth) + " x " +
         std::to_string(std::abs(grid.tileset->imageHeight)) + " pixels";
}

std::string andMore(int32_t more) {
  return more > 0 ? " (and " + std::to_string(more) + " more on this line)" : "";
}

void checkTerrain(CReport& report, const std::string& file, const std::vector<std::string>& lines,
                  const CMapSetting& terrain, const Grid& grid) {
  // Cells and numbers are counted over the whole terrain, not per line: the grid is filled as one
  // stream, whatever the line breaks.
  const int64_t cells = int64_t{grid.width} * grid.height;
  int64_t count = 0;
  int32_t rowLines = 0;
  std::vector<std::pair<int32_t, int32_t>> perLine;  // line, numbers on it
  for (const int32_t line : terrain.valueLines) {
    const std::string& text = lines[static_cast<size_t>(line - 1)];
    std::string piece, misread, badTile;
    int32_t misreads = 0, badTiles = 0, numbers = 0;
    for (size_t at = nextTerrainNumber(text, 0, piece); at != std::string::npos;
         at = nextTerrainNumber(text, at, piece)) {
      ++numbers;
      // True once only, for the first surplus number: with 11 x 2 cells the 23rd finds count at
      // 22. Later ones find it higher, so a long tail gives one error.
      if (count++ == cells) {
        reportError(report, file, line,
                    "the terrain runs past the " + std::to_string(grid.width) + " x " +
                        std::to_string(grid.height) + " grid from here on: the game ignores " +
                        "these numbers");
      }
      // Surplus numbers are not checked as tiles, but they were added to `numbers` above, so the
      // row length stays true.
      if (count > cells) continue;
      const std::string why = numberMisread(piece);
      if (!why.empty() && misreads++ == 0) misread = "tile " + quoted(piece) + " " + why;
      const int32_t tile = roundToInt(textToNumber(piece));
      // Negative tiles are judged before outsideTileset, so they are reported even when no tileset
      // is loaded.
      std::string outside =
          tile < 0 ? "is below 0: it names no tile, so the cell is a gap in the terrain"
                   : outsideTileset(grid, tile);
      if (!outside.empty() && badTiles++ == 0) badTile = "tile " + quoted(piece) + " " + outside;
    }
    if (misreads) reportWarning(report, file, line, misread + andMore(misreads - 1));
    if (badTiles) reportError(report, file, line, badTile + andMore(badTiles - 1));
    perLine.emplace_back(line, numbers);
    // Lines of exactly the grid's width are the evidence that the terrain is laid out by rows. At
    // least half must be so for the row warnings below: 9 of 12 pass (18 >= 12) and the other 3
    // are warned about, while several rows run together on one line fail (0 >= 1) and are left
    // alone.
    if (numbers == grid.width) ++rowLines;
  }
  if (count < cells) {
    const int32_t line = terrain.valueLines.empty() ? terrain.keyLine : terrain.valueLines.back();
    reportError(
        report, file, line,
        "the terrain holds " + std::to_string(count) + " numbers for the " +
            std::to_string(grid.width) + " x " + std::to_string(grid.height) + " grid: " +
            (cells - count == 1 ? std::string("the last cell stays")
                                : "the last " + std::to_string(cells - count) + " cells stay") +
            " tile 0");
  }
  // Written one grid row a line, a line of another length shifts every row after it.
  if (rowLines * 2 >= static_cast<int32_t>(perLine.size())) {
    for (const auto& [line, numbers] : perLine) {
      if (numbers == grid.width) continue;
      reportWarning(report, file, line,
                    "this row holds " + std::to_string(numbers) + " numbers where the map is " +
                        std::to_string(grid.width) + " wide: the rows below it shift");
    }
  }
}

void checkWords(CCheck& check, const std::string& file, const std::vector<std::string>& lines,
                const CMapSetting& words) {
  const CFieldList names = splitFields(words.value, " ");
  bool emptyReported = false;
  std::set<std::string> reported;
  for (const std::string& name : names.items) {
    if (name.empty()) {
      if (!emptyReported) {
        reportError(check.report, file, words.keyLine,
                    "\"ai.words\" holds an empty name (two spaces in a row, or a line break "
                    "between names): turns that draw it launch nothing");
      }
      emptyReported = true;
      continue;
    }
    // With no attack-word table loaded, no name can be called unknown, so only empty names are
    // reported.
    if (!game.attackWordPrototypes || findAttackWord(game.attackWordPrototypes, name)) continue;
    if (!reported.insert(name).second) continue;
    int32_t line = words.keyLine;
    // Looks for the first value line that holds the name as a whole field: "ion" does not match
    // "nation". If none does, the report falls back to the setting's line.
    for (const int32_t valueLine : words.valueLines) {
      const CFieldList onLine = splitFields(lines[static_cast<size_t>(valueLine - 1)], " ");
      bool found = false;
      for (const std::string& piece : onLine.items) found = found || piece == name;
      if (found) {
        line = valueLine;
        break;
      }
    }
    reportError(
        check.report, file, line,
        "attack word " + quoted(name) + " does not exist: turns that draw it launch nothing");
  }
}

}  // namespace

void checkMapFile(CCheck& check, const std::string& file) {
  CReport& report = check.report;
  std::string bytes;
  if (!readFileBytes(file, bytes)) {
    reportError(report, file, 0, "cannot be read: the level has no terrain and sends no waves");
    return;
  }
  // The report is shared with the other checks, so only errors added from here on belong to this
  // map.
  const int32_t errorsBefore = report.errors;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    reportWarning(report, file, 1,
                  "starts with a byte-order mark, which the map reader does not skip: it reads "
                  "the first line as text");
  }
  const std::vector<std::string> lines = splitLines(bytes);
  // Must come from the same bytes as `lines`: the settings carry line numbers from 1 that
  // checkTerrain and checkWords use, less one, as indexes into it.
  const std::vector<CMapSetting> settings = readMapSettings(bytes);
  checkLines(report, file, lines);
  checkSettings(report, file, settings);

  Grid grid;
  grid.width = checkSize(report, file, settings, "map.width");
  grid.height = checkSize(report, file, settings, "map.height");
  // Multiplied in 64 bits, since two large sides can pass the 32-bit range and slip under the
  // limit.
  if (grid.width > 0 && grid.height > 0 && int64_t{grid.width} * grid.height > kMaxMapCells) {
    reportError(report, file, lineOf(lastSetting(settings, "map.height")),
                "a grid of " + std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                    " cells is more than the game accepts (" + std::to_string(kMaxMapCells) +
                    "): it refuses the map");
    // Zero sides switch off the width warning and the terrain check, which have no use for a map
    // already refused.
    grid.width = grid.height = 0;
  }
  if (grid.width > 0 && grid.width != kPlayfieldColumns) {
    reportWarning(report, file, lineOf(lastSetting(settings, "map.width")),
                  "map.width " + std::to_string(grid.width) + ": the playfield is " +
                      std::to_string(kPlayfieldColumns) + " tiles wide, so " +
                      (grid.width < kPlayfieldColumns ? "its right side stays bare"
                                                      : "the columns past it are never seen"));
  }

  grid.tilesetName = mapSetting(settings, "map.tileset");
  if (!grid.tilesetName.empty()) {
    grid.tileset = loadSheet(game.screen, grid.tilesetName, 4, 4);
    if (!grid.tileset) {
      const std::string asset = "Graphics/" + grid.tilesetName + ".bmp";
      reportError(report, file, lineOf(lastSetting(settings, "map.tileset")),
                  "map.tileset " + quoted(grid.tilesetName) + " does not load: no usable " + asset +
                      ", so no terrain is drawn");
      check.missingAssets.insert(asset);
    } else if (grid.tileset->frameWidthShift != 4 || grid.tileset->frameHeightShift != 4) {
      // A sheet keeps the frames it was first loaded with, by a data file before the map.
      reportWarning(report, file, lineOf(lastSetting(settings, "map.tileset")),
                    "map.tileset " + quoted(grid.tilesetName) + " is cut in " +
                        std::to_string(1 << grid.tileset->frameWidthShift) + " x " +
                        std::to_string(1 << grid.tileset->frameHeightShift) +
                        " frames, as a data file first loaded it: the terrain is drawn from the "
                        "wrong cells");
    }
  }
  const CMapSetting* terrain = lastSetting(settings, "map.terrain");
  if (terrain && !terrain->value.empty() && grid.width > 0 && grid.height > 0) {
    checkTerrain(report, file, lines, *terrain, grid);
  }
  const CMapSetting* words = lastSetting(settings, "ai.words");
  if (words && !words->value.empty()) checkWords(check, file, lines, *words);

  // Whatever else the game makes of the file, it must not refuse a map reported as sound.
  CMap* map = nullptr;
  // loadMap stands first so that it runs even after earlier errors; its refusal is reported only
  // when this file has added none, as otherwise a reason is already given.
  if (!loadMap(game, file, &map) && report.errors == errorsBefore) {
    reportError(report, file, 0, "the game refuses this map");
  }
  destroyMap(map);
}
