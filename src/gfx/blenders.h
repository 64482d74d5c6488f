#pragma once
// The custom-put blenders that give sprites their effects and shadows their look.
// Each takes the source pixel s, the target pixel d and the platform's user parameter (unused).

#include <cstdint>

uint32_t blendInvert(uint32_t s, uint32_t d, void* user);            // sprite mode 1
uint32_t blendBrighten(uint32_t s, uint32_t d, void* user);          // sprite mode 2
uint32_t blendGreyNoise(uint32_t s, uint32_t d, void* user);         // sprite mode 3
uint32_t blendRedNoise(uint32_t s, uint32_t d, void* user);          // sprite mode 4
uint32_t blendShadow(uint32_t s, uint32_t d, void* user);            // shadows of sprite draws
uint32_t blendShadowCompositor(uint32_t s, uint32_t d, void* user);  // presentation step 1
