#pragma once
#include <cstdint>

// Loads the level's assets and builds its map, showing progress lines. Only level 1 exists.
void loadLevel(int32_t level);
