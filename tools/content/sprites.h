#pragma once
// Sprite sheets from pixel-art sources: character grids over a palette of fixed colours and
// shaded materials, placed on sheets, lit and outlined, written as BMP.

#include <map>
#include <string>

#include "image.h"

// Compiles every sheet of the art source file into outFolder (Graphics/NAME.bmp).
bool buildSprites(const std::string& sourceFile, const std::string& artFolder,
                  const std::string& outFolder);
// The same sheets, by name, kept in memory.
bool renderSprites(const std::string& sourceFile, const std::string& artFolder,
                   std::map<std::string, Image>& sheets);
