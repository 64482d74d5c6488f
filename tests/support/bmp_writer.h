#pragma once
// Bitmap files for test fixtures.

#include <cstdint>
#include <functional>
#include <vector>

// A pixel colour 0xRRGGBB at (x, y), y counted from the top.
using BmpPattern = std::function<uint32_t(int32_t x, int32_t y)>;

// An uncompressed Windows bitmap of 8, 24 or 32 bits; a negative height stores it top-down.
std::vector<unsigned char> makeBmp(int32_t width, int32_t height, int32_t bits,
                                   const BmpPattern& pattern);
