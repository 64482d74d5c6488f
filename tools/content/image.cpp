#include "image.h"

#include <algorithm>
#include <cmath>

#include "common.h"

std::vector<uint8_t> encodeBmp(const Image& image) {
  const uint32_t rowBytes = static_cast<uint32_t>((image.width * 3 + 3) / 4 * 4);
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);
  std::vector<uint8_t> out;
  out.reserve(54 + dataBytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + dataBytes);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(image.width));
  put32(out, static_cast<uint32_t>(image.height));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);  // no compression
  put32(out, dataBytes);
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = image.at(x, y);
      out.push_back(static_cast<uint8_t>(c & 0xFF));
      out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
      out.push_back(static_cast<uint8_t>((c >> 16) & 0xFF));
    }
    for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < rowBytes; ++pad) {
      out.push_back(0);
    }
  }
  return out;
}

bool writeBmp(const std::string& path, const Image& image) {
  return writeBytes(path, encodeBmp(image));
}

uint32_t rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}
int red(uint32_t c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
int green(uint32_t c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int blue(uint32_t c) {
  return static_cast<int>(c & 0xFF);
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
  auto l = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return rgb(l(red(a), red(b)), l(green(a), green(b)), l(blue(a), blue(b)));
}
