#pragma once
// The map file: key lines ending in ":" followed by space-indented value lines.

#include <cstdint>
#include <string>
#include <vector>

struct CGame;
struct CMap;

// -1 and the new map, or 0 and no map (the record's director keeps its ai settings then).
int32_t loadMap(CGame& game, const std::string& fileName, CMap** map);

// The settings a map reads, in the order they are described to modders.
struct CMapKey {
  const char* key;
  int32_t required;  // -1: the map does not load while its value is empty
};
constexpr CMapKey kMapKeys[] = {
    {"header", 0},      {"map.tileset", -1}, {"map.width", -1},
    {"map.height", -1}, {"map.terrain", -1}, {"ai.difficulty", -1},
    {"ai.boss", -1},    {"ai.enemies", -1},  {"ai.words", -1},
};

// One setting as it stands in the file; line numbers count from 1.
struct CMapSetting {
  std::string key;    // lower case
  std::string value;  // the value lines joined by spaces, trimmed at both ends
  int32_t keyLine = 0;
  std::vector<int32_t> valueLines;
};

// -1 with the key, lower-cased, when the line is a key line (it ends with ":", trailing spaces
// aside, and begins with neither an apostrophe nor a space); 0 otherwise.
int32_t mapKeyLine(const std::string& line, std::string& key);
// Every setting of a map file's text in file order, a repeated key each time it stands.
std::vector<CMapSetting> readMapSettings(const std::string& text);
// The value of the last setting with the key (the one that counts), or empty.
std::string mapSetting(const std::vector<CMapSetting>& settings, const std::string& key);
