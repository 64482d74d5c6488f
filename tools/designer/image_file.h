#pragma once
// Pictures written to disk: 24-bit BMP, or PNG (8-bit RGB, deflated with zlib).

#include <cstdint>
#include <string>

#include "gfx/platform.h"

std::string encodeBmp(const PlatImage& image);
// Empty when zlib fails.
std::string encodePng(const PlatImage& image);
// PNG when the name ends in ".png" (any case), BMP otherwise. -1 when written, 0 when not.
int32_t writePicture(const PlatImage& image, const std::string& fileName);
