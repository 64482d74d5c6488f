// Sprite effects and shadows as custom-put blenders.
#include "gfx/blenders.h"

#include <cmath>

#include "gfx/platform.h"

namespace {

// Nearest integer, halves to even (the default rounding mode).
uint32_t roundEven(double v) {
  return static_cast<uint32_t>(std::nearbyint(v));
}

}  // namespace

uint32_t blendInvert(uint32_t s, uint32_t d, void*) {
  return isMagenta(s) ? d : ~s;
}

uint32_t blendBrighten(uint32_t s, uint32_t d, void*) {
  return isMagenta(s) ? d : (s | 0xFF808080u);
}

uint32_t blendGreyNoise(uint32_t s, uint32_t d, void*) {
  // Drawn before the test so that every covered pixel uses up one number.
  const double r = platRandom();
  if (isMagenta(s)) return d;
  const uint32_t g = roundEven(r * 128.0);
  return s | (0xFF000000u + g * 0x10000u + g * 0x100u + g);
}

uint32_t blendRedNoise(uint32_t s, uint32_t d, void*) {
  const double r = platRandom();
  if (isMagenta(s)) return d;
  const uint32_t red = roundEven(r * 192.0);
  const uint32_t green = roundEven(red / 4.0);
  return s | (0xFF000000u + red * 0x10000u + green * 0x100u + green);
}

uint32_t blendShadow(uint32_t s, uint32_t d, void*) {
  return isMagenta(s) ? d : 0u;
}

uint32_t blendShadowCompositor(uint32_t s, uint32_t d, void*) {
  if (s != 0) return d;
  return ((d >> 1) & 0x7F7F7Fu) | 0xFF000000u;
}
