/*
 * Packs, splits and blends 0xRRGGBB colours, and saves images as BMP by handing the encoder a
 * callback that reads one pixel at a time.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

#include "base/bmp_writer.h"
#include "common.h"

std::vector<uint8_t> encodeBmp(const Image& image) {
  return makeBmp(image.width, image.height, 24,
                 [&image](int32_t x, int32_t y) { return image.at(x, y); });
}

bool writeBmp(const std::string& path, const Image& image) {
  return writeBytes(path, encodeBmp(image));
}

uint32_t rgb(int r, int g, int b) {
  // Clamping comes before the shifts, so an overlarge part cannot spill into its neighbour: 300
  // becomes 255, -5 becomes 0.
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
  // Going from 100 to 200 with t 0.25 gives 125.
  auto l = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return rgb(l(red(a), red(b)), l(green(a), green(b)), l(blue(a), blue(b)));
}
