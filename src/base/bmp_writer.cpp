/*
 * Builds an uncompressed BMP in memory, asking a callback for the colour of each pixel: headers,
 * then palette, then rows, all little-endian. At 8 bits the callback runs twice per pixel, first
 * to collect the palette and then to look up indices, so it must give the same answer both times.
 */
#include "base/bmp_writer.h"

#include <algorithm>

namespace {

void put16(std::vector<unsigned char>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

}  // namespace

std::vector<unsigned char> makeBmp(int32_t width, int32_t height, int32_t bits,
                                   const BmpPattern& pattern) {
  const int32_t rows = height < 0 ? -height : height;
  std::vector<uint32_t> palette;
  if (bits == 8) {
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t c = pattern(x, y);
        // Entries keep the order of first appearance, and colours are compared over all 32 bits.
        if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
      }
    }
  }
  // Rows are rounded up to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, stored as
  // 12.
  const uint32_t stride = (static_cast<uint32_t>(width) * bits / 8 + 3) & ~3u;
  const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
  std::vector<unsigned char> b = {'B', 'M'};
  put32(b, offset + stride * rows);
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, static_cast<uint32_t>(width));
  put32(b, static_cast<uint32_t>(height));
  put16(b, 1);
  put16(b, static_cast<uint32_t>(bits));
  put32(b, 0);  // no compression
  put32(b, stride * rows);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, static_cast<uint32_t>(palette.size()));
  put32(b, 0);
  for (uint32_t c : palette) put32(b, c);
  for (int32_t i = 0; i < rows; ++i) {
    // A positive height stores the bottom row first, a negative one the top row; the pattern's y
    // counts down from the top either way.
    const int32_t y = height < 0 ? i : rows - 1 - i;
    const size_t start = b.size();
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = pattern(x, y);
      if (bits == 8) {
        b.push_back(static_cast<unsigned char>(std::find(palette.begin(), palette.end(), c) -
                                               palette.begin()));
      } else {
        b.push_back(c & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back((c >> 16) & 0xFF);
        if (bits == 32) b.push_back(0xFF);
      }
    }
    b.resize(start + stride, 0);
  }
  return b;
}
