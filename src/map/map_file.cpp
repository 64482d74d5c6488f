#include "map/map_file.h"

#include <cctype>
#include <fstream>
#include <map>

#include "data/text_number.h"
#include "director/director.h"
#include "game/game.h"
#include "map/map.h"

namespace {

std::string lowerCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string trimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The key of a key line: the line up to a final ":" (trailing spaces ignored), lower-cased.
// False for every other line.
bool keyOf(const std::string& line, std::string& key) {
  if (!line.empty() && line[0] == '\'') return false;
  const size_t last = line.find_last_not_of(' ');
  if (last == std::string::npos || line[last] != ':') return false;
  key = lowerCase(line.substr(0, last));
  return true;
}

// Every setting of the file, each value joined from its lines. A repeated key starts over, so
// the last one wins.
bool readSettings(const std::string& fileName, std::map<std::string, std::string>& settings) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  std::string line;
  std::string* value = nullptr;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string key;
    if (keyOf(line, key)) {
      value = &settings[key];
      value->clear();
    } else if (value && !line.empty() && line[0] == ' ') {
      *value += line;
      *value += ' ';
    }
  }
  for (auto& [key, text] : settings) text = trimSpaces(text);
  return true;
}

std::string settingOf(const std::map<std::string, std::string>& settings, const char* key) {
  const auto found = settings.find(key);
  return found == settings.end() ? std::string() : found->second;
}

}  // namespace

int32_t loadMap(const std::string& fileName, CMap** map) {
  if (map) *map = nullptr;
  std::map<std::string, std::string> settings;
  if (!map || !readSettings(fileName, settings)) return 0;

  const std::string tileset = settingOf(settings, "map.tileset");
  const std::string terrain = settingOf(settings, "map.terrain");
  const int32_t width = roundToInt(textToNumber(settingOf(settings, "map.width")));
  const int32_t height = roundToInt(textToNumber(settingOf(settings, "map.height")));
  if (width <= 0 || height <= 0 || tileset.empty() || terrain.empty()) return 0;
  // A grid this large is a broken file, not a level: refuse it before any memory is taken.
  if (static_cast<int64_t>(width) * height > kMaxMapCells) return 0;

  const std::string difficulty = settingOf(settings, "ai.difficulty");
  const std::string boss = settingOf(settings, "ai.boss");
  const std::string enemies = settingOf(settings, "ai.enemies");
  const std::string words = settingOf(settings, "ai.words");
  if (difficulty.empty() || boss.empty() || enemies.empty() || words.empty()) return 0;

  CMap* built = buildMap(tileset, width, height, terrain);
  if (!built) return 0;
  setAiSettings(game.director, difficulty, boss, enemies, words);
  built->header = settingOf(settings, "header");
  *map = built;
  return -1;
}
