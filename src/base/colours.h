#pragma once
// Colours with a meaning of their own, as 0xAARRGGBB. (The transparent magenta belongs to the
// platform's put rule: gfx/platform.h.)

#include <cstdint>

// Opaque black: what every new layer, sheet, window and console row starts as.
constexpr uint32_t kBlack = 0xFF000000;
