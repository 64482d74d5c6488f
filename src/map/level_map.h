#pragma once
#include <string>

struct CGame;
struct CMap;

// "iter0": generated terrain; "iter3_1": the map file "test_map_save_iter3_1.txt"; any other
// name: no map. A map is hooked into the update, draw and release lists.
CMap* makeLevelMap(CGame& game, const std::string& name);
