#pragma once
// Our own BMP decoder, working on a file held in memory, so that hostile files can be refused
// before any large allocation (and fuzzed without touching the disk).
//
// Accepted: OS/2 core headers and Windows info headers V1-V5; 1, 2, 4 and 8 bits with a palette,
// RLE4 and RLE8; 16 bits (555 or bit fields); 24 bits; 32 bits (with or without bit fields);
// bottom-up and top-down rows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/content_budget.h"

// Largest accepted bitmap: per side, and in total the pixels of the largest sprite sheet (16 MB),
// so that a small run-length file cannot make the decoder reserve more than a sheet may hold.
constexpr int32_t kBmpMaxSide = 16384;
constexpr int64_t kBmpMaxPixels = kSheetMaxPixels;

struct BmpPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width x height of 0xFFRRGGBB, top row first
};

// -1 when data holds a bitmap this decoder accepts, with its pixels in out (alpha always 0xFF,
// so magenta is exactly 0xFFFF00FF); 0 otherwise, and then out is unchanged. Never reads outside
// data[0, size).
int32_t decodeBmp(const uint8_t* data, size_t size, BmpPixels& out);
