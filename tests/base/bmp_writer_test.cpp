// The one BMP writer: what it writes, the game's own decoder reads back pixel for pixel, at
// every depth and in both row orders.
#include "base/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/bmp.h"

namespace {

uint32_t pattern(int32_t x, int32_t y) {
  return x == y ? 0xFF00FF : (x + y) % 3 == 0 ? 0x123456 : 0x00C080 + static_cast<uint32_t>(y);
}

TEST(BmpWriter, TheDecoderReadsBackWhatItWrites) {
  struct Case {
    int32_t width, height, bits;
  };
  // Widths 5 and 7 need row padding at 8 and 24 bits.
  for (const Case c :
       {Case{5, 3, 8}, Case{7, 4, 24}, Case{5, -3, 24}, Case{3, 2, 32}, Case{7, -4, 8}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.bits);
    const std::vector<unsigned char> bytes = makeBmp(c.width, c.height, c.bits, pattern);
    BmpPixels out;
    ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), -1);
    const int32_t rows = c.height < 0 ? -c.height : c.height;
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, rows);
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        EXPECT_EQ(out.pixels[static_cast<size_t>(y) * c.width + x], 0xFF000000 | pattern(x, y))
            << x << ", " << y;
      }
    }
  }
}

TEST(BmpWriter, TwentyFourBitsIsTheContentToolsLayout) {
  const std::vector<unsigned char> bytes =
      makeBmp(2, 1, 24, [](int32_t x, int32_t) { return x == 0 ? 0x112233u : 0x445566u; });
  // 54 bytes of headers, then one row of two pixels, blue first, padded to 8 bytes.
  ASSERT_EQ(bytes.size(), 62u);
  EXPECT_EQ(bytes[10], 54);
  EXPECT_EQ(bytes[28], 24);
  const std::vector<unsigned char> row(bytes.begin() + 54, bytes.end());
  EXPECT_EQ(row, (std::vector<unsigned char>{0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0}));
}

}  // namespace
