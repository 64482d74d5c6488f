#pragma once
// PNG encoding with an alpha channel, for the desktop icons (the game itself reads only BMP).

#include <cstdint>
#include <vector>

#include "image.h"

// 8-bit RGBA, deflated with zlib; magenta pixels become fully transparent. Empty when zlib
// fails.
std::vector<uint8_t> encodePng(const Image& image);
