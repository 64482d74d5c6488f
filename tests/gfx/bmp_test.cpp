#include "gfx/bmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/platform.h"

namespace {

// --- a small BMP writer for the fixtures ------------------------------------------------------

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Fixture {
  uint32_t headerSize = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitsPerPixel = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint32_t> masks;    // red, green, blue (and alpha)
  Bytes pixelData;
};

Bytes makeBmp(const Fixture& f) {
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  put32(b, 0);  // file size, patched below
  put32(b, 0);
  put32(b, 0);  // pixel offset, patched below
  put32(b, f.headerSize);
  if (f.headerSize == 12) {
    put16(b, static_cast<uint32_t>(f.width));
    put16(b, static_cast<uint32_t>(f.height));
    put16(b, 1);
    put16(b, f.bitsPerPixel);
  } else {
    put32(b, static_cast<uint32_t>(f.width));
    put32(b, static_cast<uint32_t>(f.height));
    put16(b, 1);
    put16(b, f.bitsPerPixel);
    put32(b, f.compression);
    put32(b, static_cast<uint32_t>(f.pixelData.size()));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, f.coloursUsed);
    put32(b, 0);
    // Masks live after a plain info header, inside the later ones.
    for (uint32_t m : f.masks) put32(b, m);
    while (b.size() < 14 + f.headerSize) b.push_back(0);
  }
  for (uint32_t c : f.palette) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
    b.push_back(static_cast<uint8_t>(c >> 16));
    if (f.headerSize != 12) b.push_back(0);
  }
  set32(b, 10, static_cast<uint32_t>(b.size()));
  b.insert(b.end(), f.pixelData.begin(), f.pixelData.end());
  set32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// Rows of little-endian values of `bytes` bytes each, every row padded to 4 bytes.
Bytes packRows(const std::vector<std::vector<uint32_t>>& rows, int bytes) {
  Bytes b;
  for (const auto& row : rows) {
    for (uint32_t v : row) {
      for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    while (b.size() % 4) b.push_back(0);
  }
  return b;
}

// Rows of palette indices packed `bits` to a byte, leftmost in the high bits.
Bytes packIndices(const std::vector<std::vector<int>>& rows, int bits) {
  Bytes b;
  for (const auto& row : rows) {
    const size_t start = b.size();
    int used = 0;
    uint8_t current = 0;
    for (int index : row) {
      current = static_cast<uint8_t>(current | index << (8 - bits - used));
      used += bits;
      if (used == 8) {
        b.push_back(current);
        current = 0;
        used = 0;
      }
    }
    if (used) b.push_back(current);
    while ((b.size() - start) % 4) b.push_back(0);
  }
  return b;
}

// The picture most fixtures hold: 3 x 2, odd width so rows need padding.
const std::vector<uint32_t> kPicture = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0xFFFF00FF, 0xFFFFFFFF, 0xFF123456};
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                        0xFF00FF, 0xFFFFFF, 0x123456};
// The picture as indices into kPalette, bottom row first.
const std::vector<std::vector<int>> kIndexRows = {{4, 5, 6}, {1, 2, 3}};

void expectDecodes(const Bytes& file, int32_t width, int32_t height,
                   const std::vector<uint32_t>& pixels) {
  BmpPixels out;
  ASSERT_EQ(decodeBmp(file.data(), file.size(), out), -1);
  EXPECT_EQ(out.width, width);
  EXPECT_EQ(out.height, height);
  ASSERT_EQ(out.pixels.size(), pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    EXPECT_EQ(out.pixels[i], pixels[i]) << "pixel " << i << std::hex << " got " << out.pixels[i];
  }
}

Fixture truecolour24() {
  Fixture f;
  f.width = 3;
  f.height = 2;
  f.pixelData = packRows({{0xFF00FF, 0xFFFFFF, 0x123456}, {0xFF0000, 0x00FF00, 0x0000FF}}, 3);
  return f;
}

Fixture palette8() {
  Fixture f;
  f.width = 3;
  f.height = 2;
  f.bitsPerPixel = 8;
  f.coloursUsed = static_cast<uint32_t>(kPalette.size());
  f.palette = kPalette;
  f.pixelData = packIndices(kIndexRows, 8);
  return f;
}

// --- decoding ---------------------------------------------------------------------------------

TEST(Bmp, DecodesTrueColour24BottomUpAndTopDown) {
  expectDecodes(makeBmp(truecolour24()), 3, 2, kPicture);

  Fixture top = truecolour24();
  top.height = -2;
  top.pixelData = packRows({{0xFF0000, 0x00FF00, 0x0000FF}, {0xFF00FF, 0xFFFFFF, 0x123456}}, 3);
  expectDecodes(makeBmp(top), 3, 2, kPicture);
}

TEST(Bmp, Decodes32BitWithAndWithoutBitFieldsAlwaysOpaque) {
  // The fourth byte is junk alpha that must not survive.
  Fixture plain = truecolour24();
  plain.bitsPerPixel = 32;
  plain.pixelData =
      packRows({{0x00FF00FF, 0x7FFFFFFF, 0x01123456}, {0x00FF0000, 0xFF00FF00, 0x000000FF}}, 4);
  expectDecodes(makeBmp(plain), 3, 2, kPicture);

  // Channels stored as 0xBBGGRRAA, masks after a plain info header and inside a V5 header.
  auto swizzle = [](uint32_t c) {
    return (c & 0xFF) << 24 | (c & 0xFF00) << 8 | (c & 0xFF0000) >> 8 | 0x42;
  };
  for (uint32_t headerSize : {40u, 56u, 124u}) {
    Fixture f = plain;
    f.headerSize = headerSize;
    f.compression = 3;
    f.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
    if (headerSize > 40) f.masks.push_back(0xFF);
    f.pixelData = packRows({{swizzle(0xFF00FF), swizzle(0xFFFFFF), swizzle(0x123456)},
                            {swizzle(0xFF0000), swizzle(0x00FF00), swizzle(0x0000FF)}},
                           4);
    SCOPED_TRACE(headerSize);
    expectDecodes(makeBmp(f), 3, 2, kPicture);
  }
}

TEST(Bmp, Decodes16BitAs555AndThroughBitFields565) {
  Fixture f;
  f.width = 3;
  f.height = 1;
  f.bitsPerPixel = 16;
  // 555 by default: full red, full green, and 16 of 31 in blue.
  f.pixelData = packRows({{0x7C00, 0x03E0, 0x0010}}, 2);
  expectDecodes(makeBmp(f), 3, 1, {0xFFFF0000, 0xFF00FF00, 0xFF000084});

  f.compression = 3;
  f.masks = {0xF800, 0x07E0, 0x001F};
  // Magenta, white, then red 16 of 31 with green 32 of 63 (6 bits) and blue 1 of 31.
  f.pixelData = packRows({{0xF81F, 0xFFFF, 0x8401}}, 2);
  expectDecodes(makeBmp(f), 3, 1, {0xFFFF00FF, 0xFFFFFFFF, 0xFF848208});
}

TEST(Bmp, DecodesPalettedPicturesOfEveryDepth) {
  expectDecodes(makeBmp(palette8()), 3, 2, kPicture);

  // The same picture with 4-bit indices and a full-length palette (colours used left 0).
  Fixture four = palette8();
  four.bitsPerPixel = 4;
  four.coloursUsed = 0;
  four.palette.resize(16, 0x000000);
  four.pixelData = packIndices(kIndexRows, 4);
  expectDecodes(makeBmp(four), 3, 2, kPicture);

  // 2-bit and 1-bit: eleven pixels cross a byte boundary, so the bit order shows.
  const std::vector<int> row = {1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1};
  for (int bits : {1, 2}) {
    Fixture f;
    f.width = 11;
    f.height = 1;
    f.bitsPerPixel = static_cast<uint16_t>(bits);
    f.palette = {0x000000, 0xFF00FF};
    f.coloursUsed = 2;
    f.pixelData = packIndices({row}, bits);
    std::vector<uint32_t> expected;
    for (int i : row) expected.push_back(i ? 0xFFFF00FF : 0xFF000000);
    SCOPED_TRACE(bits);
    expectDecodes(makeBmp(f), 11, 1, expected);
  }

  // An OS/2 core header with a palette of three-byte entries.
  Fixture core = palette8();
  core.headerSize = 12;
  core.palette.resize(256, 0x000000);
  expectDecodes(makeBmp(core), 3, 2, kPicture);
}

TEST(Bmp, DecodesRunLength8And4) {
  // 5 x 3, bottom-up. Pixels the stream skips keep palette colour 0 (black here).
  Fixture f;
  f.width = 5;
  f.height = 3;
  f.bitsPerPixel = 8;
  f.compression = 1;
  f.palette = kPalette;
  f.coloursUsed = static_cast<uint32_t>(kPalette.size());
  f.pixelData = {
      3, 1,              // bottom row: three reds
      0, 3, 2, 3, 4, 0,  // then a literal stretch green, blue, magenta (padded)
      0, 0,              // end of line
      0, 2, 2, 1,        // jump two right and one up: to x 2 of the top row
      2, 5,              // two whites
      0, 1,              // end of bitmap
  };
  const uint32_t k = 0xFF000000, r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF, m = 0xFFFF00FF,
                 w = 0xFFFFFFFF;
  const std::vector<uint32_t> expected = {k, k, w, w, k,  // top
                                          k, k, k, k, k,  // middle, skipped over
                                          r, r, r, g, b};
  // Magenta fell off the end of the bottom row and is dropped.
  expectDecodes(makeBmp(f), 5, 3, expected);

  Fixture four = f;
  four.bitsPerPixel = 4;
  four.compression = 2;
  four.pixelData = {
      5,
      0x12,  // bottom row: red green red green red
      0,
      0,  // end of line
      0,
      3,
      0x34,
      0x50,  // literal: blue magenta white (two bytes, no padding needed)
      0,
      0,  // end of line
      1,
      0x66,  // one dark blue-grey on the top row
      // the stream ends as the file does, right after the last row is filled by a line end
      0,
      0,
  };
  const uint32_t d = 0xFF123456;
  expectDecodes(makeBmp(four), 5, 3,
                {d, k, k, k, k,  // top
                 b, m, w, k, k,  // middle
                 r, g, r, g, r});
}

// --- refusing ---------------------------------------------------------------------------------

struct Hostile {
  const char* name;
  Bytes file;
};

std::vector<Hostile> hostileFiles() {
  std::vector<Hostile> cases;
  const Bytes good24 = makeBmp(truecolour24());
  const Bytes good8 = makeBmp(palette8());
  auto with = [](Bytes b, size_t at, uint32_t v) {
    set32(b, at, v);
    return b;
  };
  auto fixture = [](auto change) {
    Fixture f = truecolour24();
    change(f);
    return makeBmp(f);
  };

  cases.push_back({"empty", {}});
  cases.push_back({"file header only", Bytes(good24.begin(), good24.begin() + 14)});
  cases.push_back({"truncated header", Bytes(good24.begin(), good24.begin() + 40)});
  cases.push_back({"truncated pixels", Bytes(good24.begin(), good24.end() - 1)});
  cases.push_back({"bad magic", with(good24, 0, 0x0000'4D42 ^ 0x20)});
  cases.push_back({"zero width", with(good24, 18, 0)});
  cases.push_back({"zero height", with(good24, 22, 0)});
  cases.push_back({"negative width", with(good24, 18, static_cast<uint32_t>(-3))});
  cases.push_back({"most negative height", with(good24, 22, static_cast<uint32_t>(INT_MIN))});
  cases.push_back({"huge width", with(good24, 18, 20000)});
  cases.push_back({"too many pixels", with(with(good24, 18, 16384), 22, 16384)});
  cases.push_back({"claims 4096 x 4096 of a tiny file", with(with(good24, 18, 4096), 22, 4096)});
  cases.push_back({"offset past the end", with(good24, 10, static_cast<uint32_t>(good24.size()))});
  cases.push_back({"offset far past the end", with(good24, 10, 0xFFFFFFF0)});
  cases.push_back({"offset inside the header", with(good24, 10, 20)});
  cases.push_back({"unknown header size", with(good24, 14, 20)});
  cases.push_back({"header larger than file", with(good24, 14, 124)});
  cases.push_back({"jpeg compression", with(good24, 30, 4)});
  cases.push_back({"three bits per pixel", fixture([](Fixture& f) { f.bitsPerPixel = 3; })});
  cases.push_back({"bit fields on 24 bits", fixture([](Fixture& f) {
                     f.compression = 3;
                     f.masks = {0xFF0000, 0xFF00, 0xFF};
                   })});
  cases.push_back({"split bit-field mask", fixture([](Fixture& f) {
                     f.bitsPerPixel = 32;
                     f.compression = 3;
                     f.masks = {0xF0F000, 0xFF00, 0xFF};
                     f.pixelData = packRows({{0, 0, 0}, {0, 0, 0}}, 4);
                   })});
  cases.push_back({"more colours than 8 bits hold", with(good8, 46, 257)});
  cases.push_back({"more colours named than stored", with(good8, 46, 40)});
  cases.push_back({"index past the palette", [] {
                     Fixture f = palette8();
                     f.pixelData = packIndices({{4, 5, 6}, {1, 2, 7}}, 8);
                     return makeBmp(f);
                   }()});
  auto rle = [](Bytes stream, int32_t height) {
    Fixture f = palette8();
    f.compression = 1;
    f.height = height;
    f.pixelData = std::move(stream);
    return makeBmp(f);
  };
  cases.push_back({"run length without an end", rle({3, 1, 0, 0, 3, 2}, 2)});
  cases.push_back({"run length cut in a literal", rle({0, 5, 1, 2}, 2)});
  cases.push_back({"run length cut in a jump", rle({0, 2, 1}, 2)});
  cases.push_back({"run length index past the palette", rle({2, 9, 0, 1}, 2)});
  cases.push_back({"run length top-down", rle({3, 1, 0, 1}, -2)});
  cases.push_back({"run length without a palette", [] {
                     Fixture f = palette8();
                     f.compression = 1;
                     f.palette.clear();
                     f.coloursUsed = 0;
                     f.pixelData = {0, 1};
                     return makeBmp(f);
                   }()});
  // Run-length data can claim a vast blank picture in two bytes: only the pixel cap stops it.
  cases.push_back({"run length too many pixels", [] {
                     Fixture f = palette8();
                     f.compression = 1;
                     f.width = 8192;
                     f.height = 8192;
                     f.pixelData = {0, 1};
                     return makeBmp(f);
                   }()});
  return cases;
}

TEST(Bmp, RefusesHostileFilesAndLeavesTheOutputAlone) {
  for (const Hostile& h : hostileFiles()) {
    BmpPixels out;
    out.width = 7;
    out.height = 9;
    out.pixels = {0xDEADBEEF};
    EXPECT_EQ(decodeBmp(h.file.data(), h.file.size(), out), 0) << h.name;
    EXPECT_EQ(out.width, 7) << h.name;
    EXPECT_EQ(out.height, 9) << h.name;
    EXPECT_EQ(out.pixels, std::vector<uint32_t>{0xDEADBEEF}) << h.name;
  }
}

// --- loading a file into an image -------------------------------------------------------------

class BmpFile : public testing::Test {
 protected:
  std::string path = testing::TempDir() + "maruk_bmp_test.bmp";
  void write(const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(BmpFile, LoadCopiesTheOverlapOfBitmapAndImage) {
  write(makeBmp(truecolour24()));
  PlatImage* image = platCreateImage(2, 3, 0x11111111);
  ASSERT_EQ(platLoadBmp(path.c_str(), image), -1);
  const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF00FF00,  // row 0
                                          0xFFFF00FF, 0xFFFFFFFF,  // row 1
                                          0x11111111, 0x11111111};
  EXPECT_EQ(std::vector<uint32_t>(image->pixels, image->pixels + 6), expected);
  platDestroyImage(image);
}

TEST_F(BmpFile, FailedLoadsLeaveTheImageUnchanged) {
  PlatImage* image = platCreateImage(3, 2, 0x11111111);
  EXPECT_EQ(platLoadBmp(path.c_str(), image), 0);  // no such file yet
  const Bytes good = makeBmp(truecolour24());
  write(Bytes(good.begin(), good.end() - 1));
  EXPECT_EQ(platLoadBmp(path.c_str(), image), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image->pixels[i], 0x11111111u);
  write(good);
  EXPECT_EQ(platLoadBmp(path.c_str(), nullptr), 0);
  platDestroyImage(image);
}

}  // namespace
