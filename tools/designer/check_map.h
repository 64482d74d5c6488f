#pragma once
// The level's map file, read as loadMap reads it: settings the reader ignores or that the game
// needs, the terrain against the grid and the tileset, and the attack words of "ai.words"
// against the attack-word table (read first, by checkDataFiles).

#include <string>

#include "session.h"

constexpr char kMapFileName[] = "test_map_save_iter3_1.txt";

void checkMapFile(CCheck& check, const std::string& file = kMapFileName);
