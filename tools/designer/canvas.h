#pragma once
// Drawing on a plain 32-bit image, for pictures the tools write: lines, dots, rings and text
// from the game's built-in font, all clipped to the image.

#include <cstdint>
#include <string>

#include "gfx/platform.h"

void plotPixel(PlatImage* image, int32_t x, int32_t y, uint32_t colour);
// A line of the given width in pixels; dash > 0 draws dash pixels on, dash pixels off.
void drawLine(PlatImage* image, double x0, double y0, double x1, double y1, uint32_t colour,
              double width, int32_t dash);
void fillDisc(PlatImage* image, double cx, double cy, double radius, uint32_t colour);
void drawRing(PlatImage* image, double cx, double cy, double radius, double width, uint32_t colour);
// An arrow head at (x, y) pointing along (dx, dy).
void drawArrowHead(PlatImage* image, double x, double y, double dx, double dy, double length,
                   uint32_t colour, double width);
// Text in the 8 x 8 font, each font pixel drawn as scale x scale pixels.
void drawLabel(PlatImage* image, int32_t x, int32_t y, const std::string& text, uint32_t colour,
               int32_t scale);
int32_t labelWidth(const std::string& text, int32_t scale);
