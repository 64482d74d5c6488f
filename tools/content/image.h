#pragma once
// RGB images as the game's sheets store them, and their BMP encoding.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMagenta = 0xFF00FF;  // the transparent colour of every sheet

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top

  Image() = default;
  Image(int w, int h, uint32_t fill = kMagenta)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
  }
};

// 24-bit uncompressed, bottom-up, with the 40-byte information header.
std::vector<uint8_t> encodeBmp(const Image& image);
bool writeBmp(const std::string& path, const Image& image);

// Colour helpers.
uint32_t rgb(int r, int g, int b);
int red(uint32_t c);
int green(uint32_t c);
int blue(uint32_t c);
uint32_t mix(uint32_t a, uint32_t b, double t);
