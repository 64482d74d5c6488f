/*
 * Runs the screen's whole life against the scripted platform: opening, presenting, closing, and
 * the pixel doubling beneath it. The tests paint the main, sprite and shadow layers, call
 * presentFrame, and then read the merged and enlarged picture back through scriptWindowPixel.
 * OpenScreen pairs opening with closing for tests that need just an open screen, while the tests
 * of closing and of refused windows make the calls themselves. The script's state outlives a
 * screen, so loops that open one screen per case call scriptReset first. The DoublePixels tests
 * need no screen and work on bare images.
 */
#include "gfx/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/bmp_writer.h"
#include "base/version.h"
#include "platform/script/script.h"
#include "support/temp_dir.h"

namespace {

// There is no bounds test, so callers must pass a position inside the image. The cast makes the
// multiplication size_t rather than int32_t.
uint32_t at(const PlatImage* image, int32_t x, int32_t y) {
  return image->pixels[static_cast<size_t>(y) * image->width + x];
}
void set(PlatImage* image, int32_t x, int32_t y, uint32_t colour) {
  image->pixels[static_cast<size_t>(y) * image->width + x] = colour;
}
// Compares all 32 bits, so a pixel that differs only in alpha fails. An image with no pixels
// passes.
bool allPixels(const PlatImage* image, uint32_t colour) {
  for (int32_t i = 0; i < image->width * image->height; ++i) {
    if (image->pixels[i] != colour) return false;
  }
  return true;
}

// The destructor closes the screen even when a failed ASSERT leaves the test early, so no window
// stays open for the next test.
struct OpenScreen {
  CScreen screen;
  // initScreen has to come first, as it stores the size, scale and mode that openScreen works
  // from. The result of openScreen is not looked at here; a failure shows in the expectations that
  // follow.
  OpenScreen(int32_t scale, int32_t fullscreen, IntPair size = IntPair(176, 240)) {
    initScreen(screen, size, scale, fullscreen);
    openScreen(screen);
  }
  ~OpenScreen() { closeScreen(screen); }
};

TEST(Screen, OpensTheWindowLayersAndStore) {
  OpenScreen s(2, 0);
  const CScreen& screen = s.screen;
  EXPECT_EQ(scriptWindowWidth(), 352);
  EXPECT_EQ(scriptWindowHeight(), 480);
  EXPECT_FALSE(scriptWindowFullscreen());
  EXPECT_EQ(scriptWindowTitle(), std::string("Maruk Alpha V") + MARUK_VERSION);
  EXPECT_EQ(screen.offsetX, 0);
  EXPECT_EQ(screen.offsetY, 0);

  // The table copies the layer pointers, so it can be filled only after opening. The enlarged
  // layers depend on the playfield and not on the window's scale: 176 x 240 gives 352 x 480 and
  // 704 x 960, though this window is at scale 2.
  struct {
    const PlatImage* layer;
    int32_t width, height;
    uint32_t colour;
  } const layers[] = {{screen.mainLayer, 176, 240, 0xFF000000},
                      {screen.spriteLayer, 176, 240, kMagenta},
                      {screen.shadowLayer, 176, 240, kMagenta},
                      {screen.doubledLayer, 352, 480, 0xFF000000},
                      {screen.quadLayer, 704, 960, 0xFF000000}};
  for (const auto& l : layers) {
    ASSERT_NE(l.layer, nullptr);
    EXPECT_EQ(l.layer->width, l.width);
    EXPECT_EQ(l.layer->height, l.height);
    EXPECT_TRUE(allPixels(l.layer, l.colour)) << l.width << " x " << l.height;
  }
  EXPECT_EQ(screen.imageCapacity, 16);
  EXPECT_EQ(screen.imageCount, 0);
  ASSERT_EQ(screen.images.size(), 16u);
  for (const CImageEntry& e : screen.images) EXPECT_EQ(e.sheet, nullptr);
}

// A ship sheet of two cells, each pixel its own colour, magenta where the ship is not.
uint32_t shipSheetColour(int32_t x, int32_t y) {
  // Red holds x and green holds y, so a shifted or mirrored icon shows. Blue stays 0x40, so no
  // ship pixel can equal magenta. For example (1, 0) gives 0x010040, and (2, 3) sums to 5 and is
  // magenta.
  return (x + y) % 5 == 0 ? kMagenta : static_cast<uint32_t>(x << 16 | y << 8 | 0x40);
}

TEST(Screen, TheWindowsIconIsTheShipsFirstFrame) {
  TempDir dir;
  const std::vector<unsigned char> bmp = makeBmp(64, 32, 24, shipSheetColour);
  // The sheet must be in place before the screen opens, because the icon is set during opening.
  dir.write(kShipIconSheet, std::string(bmp.begin(), bmp.end()));
  OpenScreen s(2, 0);
  int32_t width = 0;
  const std::vector<uint32_t>& icon = scriptWindowIcon(&width);
  ASSERT_EQ(width, 32);
  ASSERT_EQ(icon.size(), 32u * 32u);
  // Counting the wrong pixels gives one failure instead of as many as 1024. Alpha is masked off,
  // so only the colour has to match.
  int32_t wrong = 0;
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      if ((icon[static_cast<size_t>(y) * 32 + x] & 0xFFFFFF) != shipSheetColour(x, y)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Screen, WithoutTheShipsSheetTheWindowHasNoIcon) {
  TempDir dir;
  OpenScreen s(2, 0);
  // Starts at -1 so that the 0 expected below can only come from the call itself.
  int32_t width = -1;
  EXPECT_TRUE(scriptWindowIcon(&width).empty());
  EXPECT_EQ(width, 0);
  EXPECT_EQ(scriptWindowTitle(), std::string("Maruk Alpha V") + MARUK_VERSION);
}

TEST(Screen, CloseReleasesEverything) {
  CScreen screen;
  initScreen(screen, IntPair(176, 240), 2, 0);
  openScreen(screen);
  closeScreen(screen);
  EXPECT_FALSE(scriptWindowOpen());
  EXPECT_EQ(screen.mainLayer, nullptr);
  EXPECT_EQ(screen.spriteLayer, nullptr);
  EXPECT_EQ(screen.shadowLayer, nullptr);
  EXPECT_EQ(screen.doubledLayer, nullptr);
  EXPECT_EQ(screen.quadLayer, nullptr);
  EXPECT_EQ(screen.imageCapacity, 0);
  EXPECT_TRUE(screen.images.empty());

  openScreen(screen);  // a restart opens it afresh
  // closeScreen does not reset the script's counter, so both openings are counted.
  EXPECT_EQ(scriptWindowOpenCount(), 2);
  EXPECT_EQ(screen.imageCapacity, 16);
  closeScreen(screen);
}

TEST(Screen, AWindowThatCannotOpenLeavesNothingOpen) {
  for (const int32_t fullscreen : {0, -1}) {
    scriptReset();
    CScreen screen;
    initScreen(screen, IntPair(176, 240), 2, fullscreen);
    scriptRefuseWindows(true);
    // openScreen answers 0 for failure and -1 for success.
    EXPECT_EQ(openScreen(screen), 0) << "fullscreen " << fullscreen;
    EXPECT_FALSE(scriptWindowOpen());
    EXPECT_EQ(screen.mainLayer, nullptr);
    EXPECT_EQ(screen.imageCapacity, 0);
    closeScreen(screen);  // safe all the same
    scriptRefuseWindows(false);
    // The same CScreen opens now without a second initScreen, so neither the failed opening nor
    // closeScreen may lose its settings.
    EXPECT_EQ(openScreen(screen), -1);
    EXPECT_TRUE(scriptWindowOpen());
    EXPECT_NE(screen.mainLayer, nullptr);
    closeScreen(screen);
  }
}

TEST(Screen, FullscreenPicksTheFirstModeThatHoldsThePicture) {
  // The offsets centre the scaled picture in the chosen mode. At scale 4 the picture is 704 x 960,
  // so 1680 x 1050 leaves (1680 - 704) / 2 = 488 and (1050 - 960) / 2 = 45. In the last case 175 x
  // 3 = 525, which leaves 499 / 2 = 249.5.
  struct {
    IntPair size;
    int32_t scale;
    int32_t windowW, windowH, offsetX, offsetY;
  } const cases[] = {
      {{176, 240}, 2, 640, 480, 144, 0},   {{176, 240}, 4, 1680, 1050, 488, 45},
      {{176, 240}, 3, 1024, 768, 248, 24}, {{176, 240}, 5, 1920, 1200, 520, 0},
      {{176, 240}, 6, 1056, 1440, 0, 0},    // nothing holds it: the picture's own size
      {{175, 240}, 3, 1024, 768, 250, 24},  // 249.5 rounds up
  };
  for (const auto& c : cases) {
    scriptReset();
    OpenScreen s(c.scale, -1, c.size);
    EXPECT_TRUE(scriptWindowFullscreen());
    EXPECT_EQ(scriptWindowWidth(), c.windowW) << "scale " << c.scale;
    EXPECT_EQ(scriptWindowHeight(), c.windowH) << "scale " << c.scale;
    EXPECT_EQ(s.screen.offsetX, c.offsetX) << "scale " << c.scale;
    EXPECT_EQ(s.screen.offsetY, c.offsetY) << "scale " << c.scale;
  }
}

TEST(Screen, PresentMergesShadowsAndSpritesThenClearsTheirLayers) {
  scriptSetDisplayMemory(true);  // written past the caches: the same picture
  OpenScreen s(2, 0);
  CScreen& screen = s.screen;
  // Mid grey makes the shadow measurable: each colour channel is halved from 0x80 to 0x40, and
  // alpha stays 0xFF.
  platFillBox(screen.mainLayer, 0, 0, 175, 239, 0xFF808080);
  set(screen.spriteLayer, 10, 10, 0xFF123456);
  set(screen.spriteLayer, 11, 10, 0x00FF00FF);  // magenta in any alpha is transparent
  set(screen.shadowLayer, 20, 20, 0);
  set(screen.shadowLayer, 10, 10, 0);           // under the sprite: the sprite wins
  set(screen.shadowLayer, 30, 30, 0xFF000000);  // opaque black is no shadow mark

  presentFrame(screen);
  EXPECT_EQ(scriptPresentCount(), 1);
  struct {
    int32_t x, y;
    uint32_t colour;
  } const shown[] = {{10, 10, 0xFF123456},
                     {11, 10, 0xFF808080},
                     {20, 20, 0xFF404040},
                     {21, 20, 0xFF808080},
                     {30, 30, 0xFF808080}};
  // At scale 2 a playfield pixel fills a 2 x 2 block, so (20, 20) is looked up at window pixels 40
  // and 41 in both directions.
  for (const auto& p : shown) {
    for (int32_t dy = 0; dy < 2; ++dy) {
      for (int32_t dx = 0; dx < 2; ++dx) {
        EXPECT_EQ(scriptWindowPixel(2 * p.x + dx, 2 * p.y + dy), p.colour) << p.x << "," << p.y;
      }
    }
  }
  EXPECT_TRUE(allPixels(screen.spriteLayer, kMagenta));
  EXPECT_TRUE(allPixels(screen.shadowLayer, kMagenta));

  // What was burnt in stays, and a shadow darkens only in the frame it was marked.
  presentFrame(screen);
  // These window positions are playfield (10, 10), (20, 20) and (21, 20). Had the shadow mark
  // survived the first frame, the second would have halved 0x40 again to 0x20.
  EXPECT_EQ(scriptWindowPixel(20, 20), 0xFF123456u);
  EXPECT_EQ(scriptWindowPixel(40, 40), 0xFF404040u);
  EXPECT_EQ(scriptWindowPixel(42, 40), 0xFF808080u);
}

TEST(Screen, ScaleFourShowsTheQuadLayerOtherScalesTheDoubledOne) {
  struct {
    int32_t scale;
    int32_t block;  // window pixels per playfield pixel actually shown
    int32_t cell;   // what the window is told of it: a larger window may enlarge by cells
  } const cases[] = {{2, 2, 2}, {4, 4, 4}, {3, 2, 1}, {1, 2, 1}, {5, 2, 1}};
  for (const auto& c : cases) {
    scriptReset();
    OpenScreen s(c.scale, 0);
    EXPECT_EQ(scriptWindowWidth(), 176 * c.scale);
    EXPECT_EQ(scriptWindowHeight(), 240 * c.scale);
    EXPECT_EQ(scriptPictureCell(), c.cell) << c.scale;
    platFillBox(s.screen.mainLayer, 0, 0, 175, 239, 0xFF0000FF);
    set(s.screen.mainLayer, 1, 1, 0xFFFFFFFF);
    presentFrame(s.screen);
    // The white pixel at (1, 1) covers window pixels b to 2b - 1, which is 4 to 7 for a block of
    // 4. The checks take both ends of that block and the blue neighbours just outside it, at 8 and
    // 3.
    const int32_t b = c.block;
    EXPECT_EQ(scriptWindowPixel(b, b), 0xFFFFFFFFu) << c.scale;
    EXPECT_EQ(scriptWindowPixel(2 * b - 1, 2 * b - 1), 0xFFFFFFFFu) << c.scale;
    EXPECT_EQ(scriptWindowPixel(2 * b, b), 0xFF0000FFu) << c.scale;
    EXPECT_EQ(scriptWindowPixel(b - 1, b), 0xFF0000FFu) << c.scale;
    if (c.scale == 3) {
      // The window is 528 x 720 here but the doubled picture is only 352 x 480, so it ends at
      // (351, 479) and the rest of the window keeps its black.
      EXPECT_EQ(scriptWindowPixel(351, 479), 0xFF0000FFu);
      EXPECT_EQ(scriptWindowPixel(352, 200), 0xFF000000u) << "right of the picture: untouched";
      EXPECT_EQ(scriptWindowPixel(200, 480), 0xFF000000u) << "below the picture: untouched";
    }
  }
}

TEST(Screen, FullscreenShowsThePictureAtItsOffsets) {
  OpenScreen s(2, -1);
  EXPECT_EQ(scriptPictureCell(), 1) << "the picture is not on a grid of cells in the window";
  platFillBox(s.screen.mainLayer, 0, 0, 175, 239, 0xFF00FF00);
  presentFrame(s.screen);
  // In a 640 x 480 mode the 352 pixels of the picture start at 144 and end at 495, so columns 143
  // and 496 stay black.
  EXPECT_EQ(scriptWindowPixel(143, 0), 0xFF000000u);
  EXPECT_EQ(scriptWindowPixel(144, 0), 0xFF00FF00u);
  EXPECT_EQ(scriptWindowPixel(495, 479), 0xFF00FF00u);
  EXPECT_EQ(scriptWindowPixel(496, 479), 0xFF000000u);
}

TEST(DoublePixels, RefusesSizesThatDoNotFit) {
  // A 16 x 1 source calls for a target of exactly 32 x 2. The last two cases are exact doubles and
  // are refused for their widths alone.
  struct {
    const char* what;
    int32_t tw, th, sw, sh;
  } const cases[] = {
      {"target too wide", 64, 2, 16, 1},
      {"target too short", 32, 1, 16, 1},
      {"target too tall", 32, 4, 16, 1},
      {"target width not a multiple of 32", 48, 2, 24, 1},
      {"source width not a multiple of 16", 40, 2, 20, 1},
  };
  for (const auto& c : cases) {
    PlatImage* target = platCreateImage(c.tw, c.th, 0x11111111);
    PlatImage* source = platCreateImage(c.sw, c.sh, 0x22222222);
    EXPECT_EQ(doublePixels(target, source), 0) << c.what;
    // A refusal has to come before the first write, so the target still holds its fill.
    EXPECT_TRUE(allPixels(target, 0x11111111)) << c.what;
    platDestroyImage(target);
    platDestroyImage(source);
  }
  // These two sizes fit each other, which leaves the null pointer as the only reason to refuse.
  PlatImage* image = platCreateImage(32, 2, 0);
  PlatImage* half = platCreateImage(16, 1, 0);
  EXPECT_EQ(doublePixels(nullptr, half), 0);
  EXPECT_EQ(doublePixels(image, nullptr), 0);
  platDestroyImage(image);
  platDestroyImage(half);
}

TEST(DoublePixels, EveryPixelBecomesATwoByTwoBlock) {
  PlatImage* source = platCreateImage(48, 3, 0);
  // Gives each of the 144 pixels its own value. The largest product, 143 x 0x010203 = 0x901FAD,
  // stays below the alpha byte.
  for (int32_t i = 0; i < 48 * 3; ++i) source->pixels[i] = 0xFF000000u + i * 0x010203u;
  // Past the caches or not, for a target on 32 bytes, on 16 only, and on neither (which the
  // cache-bypassing stores cannot write).
  std::vector<uint32_t> room(96 * 6 + 8);
  for (int32_t pastCache : {0, -1}) {
    for (size_t shift : {size_t{0}, size_t{4}, size_t{1}}) {
      auto base = reinterpret_cast<uintptr_t>(room.data());
      // The number of pixels to skip to reach a 32-byte boundary: a base 16 bytes past one gives
      // (32 - 16) / 4 = 4. The shift is in pixels as well, so 4 moves the target by 16 bytes and 1
      // by 4 bytes.
      const size_t aligned = (32 - base % 32) % 32 / 4;
      // The target borrows the vector's memory, so it must not go to platDestroyImage.
      PlatImage target{96, 6, room.data() + aligned + shift};
      // Cleared on each pass, so pixels written by the pass before cannot make this one succeed.
      std::fill(room.begin(), room.end(), 0u);
      EXPECT_EQ(doublePixels(&target, source, pastCache), -1);
      for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 96; ++x) {
          ASSERT_EQ(at(&target, x, y), at(source, x / 2, y / 2))
              << x << "," << y << " past the cache " << pastCache << ", shift " << shift;
        }
      }
    }
  }
  platDestroyImage(source);
}

}  // namespace
