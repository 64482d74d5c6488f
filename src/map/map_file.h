#pragma once
// The map file: key lines ending in ":" followed by space-indented value lines.

#include <cstdint>
#include <string>

struct CMap;

// -1 and the new map, or 0 and no map (the director's ai settings then stay as they were).
int32_t loadMap(const std::string& fileName, CMap** map);
