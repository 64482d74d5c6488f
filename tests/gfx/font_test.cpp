/*
 * Checks platDrawText by the pixels it leaves: glyph shapes, the placeholder, the advance,
 * clipping and null arguments. Drawings go to a Canvas whose background is not white, so ink can
 * be told from untouched pixels. Single glyphs are reduced to a 64-bit value that can be compared
 * or kept in a set, while the later tests compare pixels directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>

#include "gfx/platform.h"

namespace {

constexpr uint32_t kBackground = 0x80123456;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Owns its image until destruction. It must not be copied, as both copies would destroy the same
// image.
struct Canvas {
  PlatImage* image;
  explicit Canvas(int32_t w, int32_t h) : image(platCreateImage(w, h, kBackground)) {}
  ~Canvas() { platDestroyImage(image); }
  uint32_t at(int32_t x, int32_t y) const { return image->pixels[y * image->width + x]; }
};

// Draws one character in the middle of a larger canvas and returns its 8 x 8 cell as 64 bits,
// failing the test if anything outside the cell or any colour but white was written.
uint64_t cellOf(const std::string& text) {
  // The cell has eight spare pixels on all four sides, so a glyph that is too wide or misplaced
  // shows up as a leak.
  Canvas c(24, 24);
  platDrawText(c.image, 8, 8, text.c_str());
  uint64_t bits = 0;
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < 24; ++x) {
      const uint32_t p = c.at(x, y);
      const bool inCell = x >= 8 && x < 16 && y >= 8 && y < 16;
      if (!inCell) {
        EXPECT_EQ(p, kBackground) << "'" << text << "' leaks to " << x << "," << y;
        continue;
      }
      EXPECT_TRUE(p == kBackground || p == kWhite) << std::hex << p;
      // Bits run row by row from the top left: pixel (9, 10) sets bit 2 x 8 + 1 = 17.
      if (p == kWhite) bits |= uint64_t{1} << ((y - 8) * 8 + (x - 8));
    }
  }
  return bits;
}

TEST(Font, PrintableGlyphsAreDrawnDistinctAndSpaceIsBlank) {
  EXPECT_EQ(cellOf(" "), 0u);
  std::set<uint64_t> seen;
  for (int c = 33; c <= 126; ++c) {
    const uint64_t bits = cellOf(std::string(1, static_cast<char>(c)));
    EXPECT_NE(bits, 0u) << "glyph " << c << " is empty";
    EXPECT_TRUE(seen.insert(bits).second) << "glyph " << c << " repeats an earlier one";
  }
}

TEST(Font, CharactersOutsideTheRangeDrawThePlaceholder) {
  const uint64_t placeholder = cellOf("\x01");
  EXPECT_NE(placeholder, 0u);
  EXPECT_EQ(cellOf("\x7f"), placeholder);
  // 0xC3 is a negative value where char is signed, so this covers the sign as well as the range.
  EXPECT_EQ(cellOf("\xc3"), placeholder);
  for (int c = 32; c <= 126; ++c)
    EXPECT_NE(cellOf(std::string(1, static_cast<char>(c))), placeholder);
}

TEST(Font, AdvancesEightPixelsAndKeepsTheBackground) {
  Canvas a(8, 8), b(8, 8), pair(16, 8);
  platDrawText(a.image, 0, 0, "P");
  platDrawText(b.image, 0, 0, "1");
  platDrawText(pair.image, 0, 0, "P1");
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(pair.at(x, y), a.at(x, y));
      EXPECT_EQ(pair.at(x + 8, y), b.at(x, y));
    }
  }
  // Drawing over existing pixels only adds ink.
  Canvas over(16, 8);
  // The box corners are inclusive, so 15, 7 covers the whole 16 x 8 canvas.
  platFillBox(over.image, 0, 0, 15, 7, 0x11223344);
  platDrawText(over.image, 0, 0, "P1");
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(over.at(x, y), pair.at(x, y) == kWhite ? kWhite : 0x11223344u);
    }
  }
}

// A clipped draw shows exactly the part of the unclipped text that falls inside the image.
TEST(Font, ClipsAtEveryEdge) {
  const std::string text = "Points:120 gjy";
  struct Case {
    int32_t x, y;
  };
  const Case cases[] = {{-3, 2},   {2, -5},      {10, 2},      {2, 13},
                        {-20, -7}, {-100, 0},    {17, 17},     {-200, 0},
                        {0, 40},   {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, INT_MAX}};
  // The text is 14 x 8 = 112 pixels wide: at x = -100 its last 12 columns show, at -200 none. The
  // margin is wider than that, so the big image does not clip what the small one can show.
  constexpr int32_t kW = 18, kH = 16, kMargin = 160;
  for (const Case& k : cases) {
    Canvas small(kW, kH), big(kW + 2 * kMargin, kH + 2 * kMargin);
    platDrawText(small.image, k.x, k.y, text.c_str());
    // Outside this range the text cannot touch the small image, so both must stay background. The
    // test also keeps INT_MAX + kMargin from overflowing.
    const bool inReach =
        k.x > -kMargin && k.x < kW + kMargin && k.y > -kMargin && k.y < kH + kMargin;
    if (inReach) platDrawText(big.image, k.x + kMargin, k.y + kMargin, text.c_str());
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        ASSERT_EQ(small.at(x, y), big.at(x + kMargin, y + kMargin))
            << "text at " << k.x << "," << k.y << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(Font, NullArgumentsAreIgnored) {
  Canvas c(8, 8);
  platDrawText(nullptr, 0, 0, "A");
  platDrawText(c.image, 0, 0, nullptr);
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(c.image->pixels[i], kBackground);
}

}  // namespace
