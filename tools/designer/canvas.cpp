/*
 * Draws simple shapes and text into a 32-bit image. Discs, rings and lines all end in plotPixel,
 * which does the clipping, so callers may pass shapes that hang over the edge. A thick line is a
 * row of discs, and an arrow head is two lines. Labels go another way: the text is drawn small on
 * a scratch image, then copied enlarged as filled boxes.
 */
#include "canvas.h"

#include <cmath>

#include "base/colours.h"

// Pixels lie row by row, so in an image 10 wide (3, 2) is entry 2 * 10 + 3 = 23.
void plotPixel(PlatImage* image, int32_t x, int32_t y, uint32_t colour) {
  if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return;
  image->pixels[static_cast<size_t>(y) * image->width + x] = colour;
}

void fillDisc(PlatImage* image, double cx, double cy, double radius, uint32_t colour) {
  const auto x0 = static_cast<int32_t>(std::floor(cx - radius));
  const auto x1 = static_cast<int32_t>(std::ceil(cx + radius));
  const auto y0 = static_cast<int32_t>(std::floor(cy - radius));
  const auto y1 = static_cast<int32_t>(std::ceil(cy + radius));
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      // Distance is taken from the pixel's centre: radius 1 around (5, 5) fills the 2 x 2 pixels 4
      // and 5 each way.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= radius * radius) plotPixel(image, x, y, colour);
    }
  }
}

void drawRing(PlatImage* image, double cx, double cy, double radius, double width,
              uint32_t colour) {
  const double outer = radius + width / 2, inner = radius - width / 2;
  const auto x0 = static_cast<int32_t>(std::floor(cx - outer));
  const auto x1 = static_cast<int32_t>(std::ceil(cx + outer));
  const auto y0 = static_cast<int32_t>(std::floor(cy - outer));
  const auto y1 = static_cast<int32_t>(std::ceil(cy + outer));
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double d2 = dx * dx + dy * dy;
      if (d2 <= outer * outer && d2 >= inner * inner) plotPixel(image, x, y, colour);
    }
  }
}

void drawLine(PlatImage* image, double x0, double y0, double x1, double y1, uint32_t colour,
              double width, int32_t dash) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  // An infinite or NaN length cannot be turned into a step count.
  if (!std::isfinite(length)) return;
  // One step per pixel along the line, a dot of the line's width at each.
  const auto steps = static_cast<int64_t>(std::ceil(length));
  const double radius = width / 2;
  for (int64_t i = 0; i <= steps; ++i) {
    // With dash 3, steps 0 to 2 are drawn, 3 to 5 skipped, 6 to 8 drawn.
    if (dash > 0 && (i / dash) % 2 == 1) continue;
    // A line of no length still gets one dot, without dividing by zero.
    const double t = steps == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(steps);
    const double x = x0 + dx * t, y = y0 + dy * t;
    // Floor is needed here, as a plain cast would pull -0.5 in to column 0.
    if (width <= 1.0) {
      plotPixel(image, static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)),
                colour);
    } else {
      fillDisc(image, x, y, radius, colour);
    }
  }
}

void drawArrowHead(PlatImage* image, double x, double y, double dx, double dy, double length,
                   uint32_t colour, double width) {
  const double norm = std::hypot(dx, dy);
  if (norm == 0.0 || !std::isfinite(norm)) return;
  const double ux = dx / norm, uy = dy / norm;
  // Two barbs, each swept back 30 degrees from the direction.
  const double c = std::cos(2.618), s = std::sin(2.618);
  // For direction (1, 0) the barbs end 0.866 lengths back and 0.5 to either side.
  for (const double sign : {1.0, -1.0}) {
    const double bx = ux * c - uy * s * sign, by = ux * s * sign + uy * c;
    drawLine(image, x, y, x + bx * length, y + by * length, colour, width, 0);
  }
}

int32_t labelWidth(const std::string& text, int32_t scale) {
  return static_cast<int32_t>(text.size()) * 8 * scale;
}

void drawLabel(PlatImage* image, int32_t x, int32_t y, const std::string& text, uint32_t colour,
               int32_t scale) {
  if (text.empty() || !image) return;
  // Black marks the empty background, so whatever differs from it is ink.
  PlatImage* glyphs = platCreateImage(labelWidth(text, 1), 8, kBlack);
  if (!glyphs) return;
  platDrawText(glyphs, 0, 0, text.c_str());
  for (int32_t gy = 0; gy < glyphs->height; ++gy) {
    for (int32_t gx = 0; gx < glyphs->width; ++gx) {
      if (glyphs->pixels[static_cast<size_t>(gy) * glyphs->width + gx] == kBlack) continue;
      // Both corners belong to the box, hence the - 1.
      platFillBox(image, x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                  y + gy * scale + scale - 1, colour);
    }
  }
  platDestroyImage(glyphs);
}
