#include "map/map_file.h"

#include <new>

#include "base/lower_case.h"
#include "base/plain_name.h"
#include "base/text_file.h"
#include "base/text_number.h"
#include "director/director.h"
#include "game/game.h"
#include "gfx/platform.h"
#include "map/map.h"

namespace {

std::string trimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

int32_t mapKeyLine(const std::string& line, std::string& key) {
  // A line that starts with a space is a value, even one that ends in ":" (" big one:").
  if (!line.empty() && (line[0] == '\'' || line[0] == ' ')) return 0;
  const size_t last = line.find_last_not_of(' ');
  if (last == std::string::npos || line[last] != ':') return 0;
  key = lowerCase(line.substr(0, last));
  return -1;
}

std::vector<CMapSetting> readMapSettings(const std::string& text) {
  std::vector<CMapSetting> settings;
  const std::vector<std::string> lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const auto number = static_cast<int32_t>(i + 1);
    std::string key;
    if (mapKeyLine(line, key)) {
      settings.push_back(CMapSetting{key, std::string(), number, {}});
    } else if (!settings.empty() && !line.empty() && line[0] == ' ') {
      // Value lines after any other line still join the setting read last.
      settings.back().value += line;
      settings.back().value += ' ';
      settings.back().valueLines.push_back(number);
    }
  }
  for (CMapSetting& setting : settings) setting.value = trimSpaces(setting.value);
  return settings;
}

std::string mapSetting(const std::vector<CMapSetting>& settings, const std::string& key) {
  for (auto it = settings.rbegin(); it != settings.rend(); ++it) {
    if (it->key == key) return it->value;
  }
  return std::string();
}

namespace {

// One line for a failed load, as for a sheet: otherwise play just goes on without terrain.
int32_t refuse(const std::string& fileName, const std::string& why) {
  platPrintLine((escapedText(fileName) + ": " + why).c_str());
  return 0;
}

int32_t readMap(CGame& g, const std::string& fileName, CMap** map) {
  std::string bytes;
  CFileReadError why = kReadDone;
  if (!map) return 0;
  if (!readFileBytes(fileName, bytes, kMapFileCap, &why)) {
    // A level without a map file is one without terrain; it is not reported.
    if (why == kReadNoFile) return 0;
    return refuse(fileName, fileReadReason(why, kMapFileCap));
  }
  if (bytes.empty()) return refuse(fileName, "the file is empty");
  const std::vector<CMapSetting> settings = readMapSettings(bytes);

  for (const CMapKey& key : kMapKeys) {
    if (key.required && mapSetting(settings, key.key).empty()) {
      return refuse(fileName, std::string("no value for ") + key.key + ":");
    }
  }
  const int32_t width = roundToInt(textToNumber(mapSetting(settings, "map.width")));
  const int32_t height = roundToInt(textToNumber(mapSetting(settings, "map.height")));
  if (width <= 0 || height <= 0) {
    return refuse(fileName, "a map of " + std::to_string(width) + " x " + std::to_string(height) +
                                " cells has no cells");
  }
  // A grid this large is a broken file, not a level: refuse it before any memory is taken.
  if (static_cast<int64_t>(width) * height > kMaxMapCells) {
    return refuse(fileName, "a map of " + std::to_string(width) + " x " + std::to_string(height) +
                                " cells is larger than the " + std::to_string(kMaxMapCells) +
                                " cells (128 MB) a map may have");
  }

  CMap* built = buildMap(g.screen, mapSetting(settings, "map.tileset"), width, height,
                         mapSetting(settings, "map.terrain"));
  if (!built) return 0;
  try {
    built->header = mapSetting(settings, "header");
    setAiSettings(g.director, mapSetting(settings, "ai.difficulty"),
                  mapSetting(settings, "ai.boss"), mapSetting(settings, "ai.enemies"),
                  mapSetting(settings, "ai.words"));
  } catch (const std::bad_alloc&) {
    destroyMap(built);
    throw;
  }
  *map = built;
  return -1;
}

}  // namespace

int32_t loadMap(CGame& g, const std::string& fileName, CMap** map) {
  if (map) *map = nullptr;
  try {
    return readMap(g, fileName, map);
  } catch (const std::bad_alloc&) {
    // Nothing is kept: a map already built is freed on the way out.
    platPrintLine((escapedText(fileName) + ": out of memory").c_str());
    return 0;
  }
}
