#pragma once
// Sprite sheets from pixel-art sources: character grids over a palette of fixed colours and
// shaded materials, placed on sheets, lit and outlined, written as BMP.

#include <string>

// Compiles every sheet of the art source file into outFolder (Graphics/NAME.bmp).
bool buildSprites(const std::string& sourceFile, const std::string& artFolder,
                  const std::string& outFolder);
