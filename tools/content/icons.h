#pragma once
// The desktop icons: the player's ship from the game's own sprite sheet, enlarged by whole
// factors so the pixel art stays sharp.

#include <string>

// Renders the sprite sheets of the art source file and writes outFolder/maruk-N.png for N = 32,
// 64, 128 and 256 (the first frame of player_iter0, its 32 x 32 cell, at 1x, 2x, 4x and 8x).
bool buildIcons(const std::string& sourceFile, const std::string& artFolder,
                const std::string& outFolder);
