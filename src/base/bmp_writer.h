#pragma once
// The one BMP writer: uncompressed Windows bitmaps for the content generator's sheets, the
// designer tools' pictures and the tests' fixtures. The game itself only reads them (gfx/bmp.h).

#include <cstdint>
#include <functional>
#include <vector>

// A pixel colour 0xRRGGBB at (x, y), y counted from the top.
using BmpPattern = std::function<uint32_t(int32_t x, int32_t y)>;

// An uncompressed Windows bitmap of 8, 24 or 32 bits with the 40-byte information header, 72 dpi;
// rows bottom-up, or top-down for a negative height. 8 bits holds a palette of the colours the
// pattern gives, in the order first met.
std::vector<unsigned char> makeBmp(int32_t width, int32_t height, int32_t bits,
                                   const BmpPattern& pattern);
