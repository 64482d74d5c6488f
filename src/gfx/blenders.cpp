// Sprite effects and shadows as custom-put blenders.
#include "gfx/blenders.h"

#include "gfx/platform.h"

uint32_t blendInvert(uint32_t s, uint32_t d, void*) {
  return blend::invert(s, d);
}

uint32_t blendBrighten(uint32_t s, uint32_t d, void*) {
  return blend::brighten(s, d);
}

// Every covered pixel uses up one number, magenta or not.
uint32_t blendGreyNoise(uint32_t s, uint32_t d, void*) {
  return blend::greyNoise(s, d, platRandom());
}

uint32_t blendRedNoise(uint32_t s, uint32_t d, void*) {
  return blend::redNoise(s, d, platRandom());
}

uint32_t blendShadow(uint32_t s, uint32_t d, void*) {
  return blend::shadow(s, d);
}

uint32_t blendShadowCompositor(uint32_t s, uint32_t d, void*) {
  return blend::shadowCompositor(s, d);
}
