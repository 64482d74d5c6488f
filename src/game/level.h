#pragma once
#include <cstdint>

struct CGame;

// Loads the level's assets and builds its map, showing progress lines. Only level 1 exists.
void loadLevel(CGame& game, int32_t level);
