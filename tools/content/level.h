#pragma once
// The level map: terrain painted from a readable description onto a grid of tile corners,
// turned into tile numbers of the tileset, with roads, buildings and the director's settings.

#include <string>

bool buildLevel(const std::string& sourceFile, const std::string& sourceFolder,
                const std::string& assetsFolder);
