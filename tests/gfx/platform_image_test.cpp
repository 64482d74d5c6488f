#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "gfx/platform.h"

namespace {

struct Image {
  PlatImage* p;
  Image(int32_t w, int32_t h, uint32_t fill) : p(platCreateImage(w, h, fill)) {}
  ~Image() { platDestroyImage(p); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  uint32_t& at(int32_t x, int32_t y) { return p->pixels[y * p->width + x]; }
  std::vector<uint32_t> all() const { return {p->pixels, p->pixels + p->width * p->height}; }
};

constexpr uint32_t kBack = 0xFF101010;

// A source whose every pixel is different, so a misplaced pixel shows.
void numberPixels(Image& image) {
  for (int32_t y = 0; y < image.p->height; ++y) {
    for (int32_t x = 0; x < image.p->width; ++x) {
      image.at(x, y) = 0xFF000000 | static_cast<uint32_t>(y + 1) << 8 | static_cast<uint32_t>(x);
    }
  }
}

// The reference: a copy put done pixel by pixel at a whole-pixel position, with no clipping
// arithmetic, just a bounds test on both images for every pixel.
void referenceCopy(Image& target, int64_t x, int64_t y, Image& source, const PlatRect* rect) {
  const int64_t rx = rect ? rect->x : 0, ry = rect ? rect->y : 0;
  const int64_t rw = rect ? int64_t{rect->w1} + 1 : source.p->width;
  const int64_t rh = rect ? int64_t{rect->h1} + 1 : source.p->height;
  for (int64_t j = 0; j < rh; ++j) {
    for (int64_t i = 0; i < rw; ++i) {
      const int64_t sx = rx + i, sy = ry + j, tx = x + i, ty = y + j;
      if (sx < 0 || sy < 0 || sx >= source.p->width || sy >= source.p->height) continue;
      if (tx < 0 || ty < 0 || tx >= target.p->width || ty >= target.p->height) continue;
      target.at(static_cast<int32_t>(tx), static_cast<int32_t>(ty)) =
          source.at(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
    }
  }
}

TEST(PlatformImage, CreateRefusesEmptySizesAndFills) {
  EXPECT_EQ(platCreateImage(0, 5, 0), nullptr);
  EXPECT_EQ(platCreateImage(5, -1, 0), nullptr);
  Image image(3, 2, 0x12345678);
  ASSERT_NE(image.p, nullptr);
  EXPECT_EQ(image.all(), std::vector<uint32_t>(6, 0x12345678));
}

TEST(PlatformImage, PutRoundsHalvesAwayFromZero) {
  struct Case {
    double coordinate;
    int64_t expected;
  };
  const Case cases[] = {{2.5, 3},   {2.49, 2},  {1.5, 2},   {3.0, 3},   {0.5, 1},
                        {-0.49, 0}, {-0.5, -1}, {-1.5, -2}, {-2.5, -3}, {-2.51, -3}};
  Image source(6, 6, 0);
  numberPixels(source);
  for (const Case& c : cases) {
    for (bool vertical : {false, true}) {
      Image got(10, 10, kBack), want(10, 10, kBack);
      const double x = vertical ? 0.0 : c.coordinate, y = vertical ? c.coordinate : 0.0;
      platPut(got.p, x, y, source.p, nullptr, kPutCopy, nullptr, nullptr);
      referenceCopy(want, vertical ? 0 : c.expected, vertical ? c.expected : 0, source, nullptr);
      EXPECT_EQ(got.all(), want.all()) << "at " << x << ", " << y;
    }
  }
}

TEST(PlatformImage, PutClipsAtEveryEdgeWithAndWithoutASourceRectangle) {
  const int32_t positions[] = {-9, -6, -1, 0, 3, 5, 7, 8, 20, INT_MIN / 2, INT_MAX / 2};
  const PlatRect rects[] = {
      {1, 2, 3, 2},      // inside the source
      {-2, -1, 4, 3},    // sticking out above and left of it
      {4, 5, 5, 5},      // sticking out below and right
      {0, 0, 0, 0},      // one pixel
      {-30, -30, 2, 2},  // wholly outside it
  };
  Image source(6, 7, 0);
  numberPixels(source);
  for (int32_t x : positions) {
    for (int32_t y : positions) {
      for (int r = -1; r < static_cast<int>(std::size(rects)); ++r) {
        const PlatRect* rect = r < 0 ? nullptr : &rects[r];
        Image got(8, 8, kBack), want(8, 8, kBack);
        platPut(got.p, x, y, source.p, rect, kPutCopy, nullptr, nullptr);
        referenceCopy(want, x, y, source, rect);
        ASSERT_EQ(got.all(), want.all()) << "at " << x << "," << y << " rect " << r;
      }
    }
  }
}

TEST(PlatformImage, PutModes) {
  // Magenta is recognised by its low 24 bits whatever the alpha.
  Image source(4, 1, 0);
  source.at(0, 0) = 0xFFFF00FF;
  source.at(1, 0) = 0x00FF00FF;
  source.at(2, 0) = 0xFFFF00FE;
  source.at(3, 0) = 0x80123456;

  Image transparent(4, 1, kBack);
  platPut(transparent.p, 0, 0, source.p, nullptr, kPutTransparent, nullptr, nullptr);
  EXPECT_EQ(transparent.all(), (std::vector<uint32_t>{kBack, kBack, 0xFFFF00FE, 0x80123456}));

  Image copy(4, 1, kBack);
  platPut(copy.p, 0, 0, source.p, nullptr, kPutCopy, nullptr, nullptr);
  EXPECT_EQ(copy.all(), source.all());

  // The blender sees every covered pixel, magenta included, and only those; it gets the user
  // pointer and its result is stored.
  struct Seen {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
  } seen;
  auto blender = [](uint32_t s, uint32_t d, void* user) -> uint32_t {
    static_cast<Seen*>(user)->calls.emplace_back(s, d);
    return s ^ d;
  };
  Image custom(3, 1, 0);
  custom.at(0, 0) = 1;
  custom.at(1, 0) = 2;
  custom.at(2, 0) = 3;
  platPut(custom.p, -1, 0, source.p, nullptr, kPutCustom, blender, &seen);
  const std::vector<std::pair<uint32_t, uint32_t>> calls = {
      {0x00FF00FF, 1}, {0xFFFF00FE, 2}, {0x80123456, 3}};
  EXPECT_EQ(seen.calls, calls);
  EXPECT_EQ(custom.all(), (std::vector<uint32_t>{0x00FF00FE, 0xFFFF00FC, 0x80123455}));

  // Custom without a blender draws nothing.
  platPut(custom.p, 0, 0, source.p, nullptr, kPutCustom, nullptr, nullptr);
  EXPECT_EQ(custom.all(), (std::vector<uint32_t>{0x00FF00FE, 0xFFFF00FC, 0x80123455}));
}

// A row of puts is the puts one after another, wherever they land: clipped on any side, out of
// the source, overlapping one another (a later one wins where it is not magenta), at positions
// that round, more of them than one group holds, and onto its own source.
TEST(PlatformImage, PutRowIsItsPutsInOrder) {
  // 16 wide, with magenta in every other 3 x 3 square, so transparency shows in each rectangle.
  Image source(40, 20, 0);
  numberPixels(source);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      if ((x / 3 + y / 3) % 2 == 0) source.at(x, y) = 0x00FF00FF;
    }
  }
  const std::vector<PlatRect> tiles = {{0, 0, 15, 15}, {16, 0, 15, 15}, {8, 4, 15, 15}};
  const std::vector<PlatRect> ragged = {{0, 0, 15, 15}, {30, 10, 15, 15}, {-5, -3, 9, 6},
                                        {2, 1, 4, 18},  {-40, 0, 15, 15}, {24, 16, 15, 15}};
  std::vector<PlatRect> many;
  for (int32_t i = 0; i < 70; ++i) many.push_back({i % 37, i % 11, 2 + i % 5, 3 + i % 4});
  const struct Case {
    const char* what;
    double x, y, step;
    const std::vector<PlatRect>* rects;
    int32_t count;
  } cases[] = {
      {"inside", 4, 6, 16, &tiles, 3},
      {"clipped left and top", -20, -9, 16, &tiles, 3},
      {"clipped right and bottom", 30, 40, 16, &tiles, 3},
      {"ragged rectangles", -3, 2, 11, &ragged, 6},
      {"overlapping", 1, 1, 5, &ragged, 6},
      {"stepping back", 50, 3, -13, &tiles, 3},
      {"rounding", 2.5, -0.5, 7.25, &ragged, 6},
      {"more than a group", -6, -2, 1.5, &many, 70},
      {"none", 0, 0, 16, &tiles, 0},
  };
  for (const Case& c : cases) {
    for (bool ontoItself : {false, true}) {
      Image got(64, 48, kBack), want(64, 48, kBack);
      numberPixels(got);
      numberPixels(want);
      const PlatImage* from = ontoItself ? got.p : source.p;
      const PlatImage* fromWant = ontoItself ? want.p : source.p;
      for (int32_t i = 0; i < c.count; ++i) {
        platPut(want.p, c.x + i * c.step, c.y, fromWant, &(*c.rects)[i], kPutTransparent, nullptr,
                nullptr);
      }
      platPutRow(got.p, c.x, c.y, c.step, from, c.rects->data(), c.count);
      EXPECT_EQ(got.all(), want.all()) << c.what << (ontoItself ? ", onto itself" : "");
    }
  }
}

TEST(PlatformImage, FillBoxIsInclusiveClippedAndStoresTheColourUnchanged) {
  struct Case {
    int32_t x1, y1, x2, y2;
    int32_t left, top, right, bottom;  // the expected covered pixels, inclusive
  };
  const Case cases[] = {
      {1, 1, 3, 2, 1, 1, 3, 2},    // plain
      {3, 2, 1, 1, 1, 1, 3, 2},    // corners swapped
      {2, 2, 2, 2, 2, 2, 2, 2},    // a single pixel
      {-5, -5, 0, 0, 0, 0, 0, 0},  // clipped top-left
      {4, 3, 40, 40, 4, 3, 5, 4},  // clipped bottom-right
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 5, 4},
      {6, 0, 9, 4, 1, 1, 0, 0},    // wholly right of the image: nothing
      {0, -9, 5, -1, 1, 1, 0, 0},  // wholly above it: nothing
  };
  constexpr uint32_t kColour = 0x12FF00FF;  // magenta with a stray alpha stays as given
  for (const Case& c : cases) {
    Image image(6, 5, kBack);
    platFillBox(image.p, c.x1, c.y1, c.x2, c.y2, kColour);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(image.at(x, y), inside ? kColour : kBack)
            << "box " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " at " << x << ","
            << y;
      }
    }
  }
}

}  // namespace
