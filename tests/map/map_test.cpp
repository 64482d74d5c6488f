#include "map/map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_number.h"
#include "game/game.h"
#include "gfx/platform.h"
#include "gfx/sprite_sheet.h"

namespace {

// A sheet of 16 x 16 frames that was never drawn from: only its width counts for tile numbers.
CSpriteSheet sheetOfWidth(int32_t pixels) {
  CSpriteSheet sheet;
  sheet.frameWidthShift = 4;
  sheet.frameHeightShift = 4;
  sheet.imageWidth = pixels;
  sheet.imageHeight = 16;
  return sheet;
}

IntPair cellAt(const CMap* map, int32_t column, int32_t row) {
  return map->cells[static_cast<size_t>(row) * map->width + column];
}

TEST(NewMap, ZeroFilledOrRefused) {
  CMap* map = newMap(3, 2, nullptr);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->width, 3);
  EXPECT_EQ(map->height, 2);
  ASSERT_EQ(map->cells.size(), 6u);
  for (const IntPair& cell : map->cells) EXPECT_EQ(cell, IntPair(0, 0));
  EXPECT_EQ(map->scroll, 0.0);
  destroyMap(map);

  const struct {
    int32_t width, height;
  } refused[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {65536, 65536}, {1, kMaxMapCells + 1}};
  for (const auto& size : refused) {
    EXPECT_EQ(newMap(size.width, size.height, nullptr), nullptr)
        << size.width << " x " << size.height;
  }
  destroyMap(nullptr);  // nothing to free
}

TEST(ParseTerrain, FillsFromTheTopRowDown) {
  CSpriteSheet sheet = sheetOfWidth(64);  // four frames a row
  CMap* map = newMap(4, 3, &sheet);
  EXPECT_EQ(parseTerrain(map, "   1   2   2   1   8 6 6  8 4 4 4 4 99 99 "), -1);
  EXPECT_EQ(cellAt(map, 0, 2), IntPair(1, 0));
  EXPECT_EQ(cellAt(map, 1, 2), IntPair(2, 0));
  EXPECT_EQ(cellAt(map, 3, 2), IntPair(1, 0));
  EXPECT_EQ(cellAt(map, 0, 1), IntPair(0, 2));
  EXPECT_EQ(cellAt(map, 1, 1), IntPair(2, 1));
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(cellAt(map, c, 0), IntPair(0, 1));
  destroyMap(map);
}

TEST(ParseTerrain, TileNumbersToFrames) {
  const struct {
    int32_t sheetWidth;
    const char* text;
    IntPair frame;
  } cases[] = {
      {64, "5", {1, 1}},
      {64, "0", {0, 0}},
      {16, "0", {0, 0}},
      {64, "15", {3, 3}},
      {48, "7", {1, 2}},
      {64, "2.5", {2, 0}},
      {64, "3.5", {0, 1}},
      {64, "4.4", {0, 1}},
      {64, "1e1", {2, 2}},
      {72, "5", {1, 1}},
      {88, "5", {5, 0}},
      {7, "3", {0, 3}},
      {0, "3", {0, 3}},
      // Negative: a frame outside the sheet (remainder negative, row floored).
      {64, "-1", {-1, -1}},
      {64, "-4", {0, -1}},
      {64, "-5", {-1, -2}},
      {0, "-3", {0, -3}},
      {64, "-2147483648", {0, -536870912}},
      {16, "2147483647", {0, 2147483647}},
  };
  for (const auto& c : cases) {
    CSpriteSheet sheet = sheetOfWidth(c.sheetWidth);
    CMap* map = newMap(1, 1, &sheet);
    parseTerrain(map, c.text);
    EXPECT_EQ(cellAt(map, 0, 0), c.frame) << c.text << " on a sheet " << c.sheetWidth << " px wide";
    destroyMap(map);
  }
  // Without a sheet every tile sits in a single column.
  CMap* map = newMap(1, 1, nullptr);
  parseTerrain(map, "6");
  EXPECT_EQ(cellAt(map, 0, 0), IntPair(0, 6));
  destroyMap(map);
}

TEST(ParseTerrain, ShortTextLeavesTheRestAtFrameZero) {
  CSpriteSheet sheet = sheetOfWidth(64);
  CMap* map = newMap(3, 3, &sheet);
  parseTerrain(map, "1 2 3 5   ");
  EXPECT_EQ(cellAt(map, 2, 2), IntPair(3, 0));
  EXPECT_EQ(cellAt(map, 0, 1), IntPair(1, 1));
  for (int32_t c = 1; c < 3; ++c) EXPECT_EQ(cellAt(map, c, 1), IntPair(0, 0));
  for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(cellAt(map, c, 0), IntPair(0, 0));
  destroyMap(map);
}

TEST(NextTerrainNumber, CutsThePiecesParseTerrainReads) {
  const std::string text = "  1  2.6 x -3 ";
  std::vector<std::string> pieces;
  std::string piece;
  for (size_t at = nextTerrainNumber(text, 0, piece); at != std::string::npos;
       at = nextTerrainNumber(text, at, piece)) {
    pieces.push_back(piece);
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"1", "2.6", "x", "-3"}));
  EXPECT_EQ(nextTerrainNumber("   ", 0, piece), std::string::npos);
  EXPECT_EQ(piece, "");

  // The same pieces as cells: 2.6 rounds to 3, x reads 0, a negative number lies above the sheet.
  CMap* map = newMap(4, 1, nullptr);
  ASSERT_NE(map, nullptr);
  parseTerrain(map, text);
  const int64_t k = tilesetColumns(nullptr);
  EXPECT_EQ(k, 1);
  for (int32_t c = 0; c < 4; ++c) {
    const IntPair expected = tileFrame(roundToInt(textToNumber(pieces[c])), k);
    EXPECT_EQ(cellAt(map, c, 0), expected) << pieces[c];
  }
  EXPECT_EQ(cellAt(map, 1, 0), IntPair(0, 3));
  EXPECT_EQ(cellAt(map, 3, 0), IntPair(0, -3));
  destroyMap(map);
}

TEST(ScrollMap, SixtyPixelsASecondUpToTheTopRow) {
  const struct {
    int32_t height;
    double firstStep, afterFirst, secondStep, afterSecond;
  } cases[] = {
      {20, 1.0, 60.0, 1.0, 80.0},  // stops with the top row at the top of the playfield
      {20, 0.1, 6.0, 0.05, 9.0},
      {15, 0.1, 0.0, 0.1, 0.0},        // exactly one screen: never moves
      {10, 0.016, -80.0, 0.1, -80.0},  // shorter than the screen: pinned below zero at once
  };
  for (const auto& c : cases) {
    CMap* map = newMap(11, c.height, nullptr);
    scrollMap(map, c.firstStep);
    EXPECT_DOUBLE_EQ(map->scroll, c.afterFirst) << c.height << " rows";
    scrollMap(map, c.secondStep);
    EXPECT_DOUBLE_EQ(map->scroll, c.afterSecond) << c.height << " rows";
    destroyMap(map);
  }
}

// Draws a map onto a fresh main layer from a sheet whose 20 frames each have their own colour.
class DrawMapTest : public testing::Test {
 protected:
  static constexpr uint32_t kBackground = 0xFF123456;

  void SetUp() override {
    game.screen.mainLayer = platCreateImage(176, 240, kBackground);
    tiles_.frameWidthShift = 4;
    tiles_.frameHeightShift = 4;
    tiles_.imageWidth = 64;
    tiles_.imageHeight = 80;
    tiles_.image = platCreateImage(64, 80, 0);
    for (int32_t tile = 0; tile < 20; ++tile) {
      const int32_t x = (tile % 4) * 16, y = (tile / 4) * 16;
      platFillBox(tiles_.image, x, y, x + 15, y + 15, colourOf(tile));
    }
  }
  void TearDown() override {
    platDestroyImage(game.screen.mainLayer);
    game.screen.mainLayer = nullptr;
    platDestroyImage(tiles_.image);
  }

  static uint32_t colourOf(int32_t tile) {
    return 0xFF000000u | static_cast<uint32_t>(tile + 1) * 0x0A0B0Cu;
  }
  uint32_t pixel(int32_t x, int32_t y) const {
    return game.screen.mainLayer->pixels[static_cast<size_t>(y) * 176 + x];
  }

  // Two columns; every row shows its own tile, row r = tile r.
  CMap* rowNumberedMap(int32_t height) {
    CMap* map = newMap(2, height, &tiles_);
    for (int32_t r = 0; r < height; ++r) {
      for (int32_t c = 0; c < 2; ++c)
        map->cells[static_cast<size_t>(r) * 2 + c] = IntPair(r % 4, r / 4);
    }
    return map;
  }

  CSpriteSheet tiles_;
};

TEST_F(DrawMapTest, RowsFromTheBottomPushedDownByTheScroll) {
  const struct {
    int32_t height;
    double scroll;
    int32_t y;
    int32_t row;  // -1: nothing drawn there
  } cases[] = {
      {20, 0.0, 239, 0},    {20, 0.0, 224, 0},   {20, 0.0, 223, 1}, {20, 0.0, 0, 14},
      {20, 8.9, 239, 0},    {20, 8.9, 232, 0},   {20, 8.9, 231, 1}, {20, 8.9, 7, 15},
      {20, 8.9, 0, 15},     {20, 40.0, 239, 2},  {20, 47.0, 0, 17}, {20, 80.0, 239, 5},
      {20, 80.0, 0, 19},  // at the limit: the top row is the grid's last
      {10, -80.0, 159, 0},  {10, -80.0, 144, 0}, {10, -80.0, 0, 9}, {10, -80.0, 160, -1},
      {10, -80.0, 239, -1},
  };
  for (const auto& c : cases) {
    CMap* map = rowNumberedMap(c.height);
    map->scroll = c.scroll;
    platFillBox(game.screen.mainLayer, 0, 0, 175, 239, kBackground);
    drawMap(map);
    const uint32_t expected = c.row < 0 ? kBackground : colourOf(c.row);
    EXPECT_EQ(pixel(0, c.y), expected) << c.height << " rows, scroll " << c.scroll << ", y " << c.y;
    EXPECT_EQ(pixel(31, c.y), expected) << "second column, y " << c.y;
    EXPECT_EQ(pixel(32, c.y), kBackground) << "no third column";
    destroyMap(map);
  }
}

// The widest grid a map may have draws what its first eleven columns draw: the columns past the
// playfield's right edge are never touched.
TEST_F(DrawMapTest, TheWidestMapDrawsOnlyTheColumnsOnScreen) {
  CMap* narrow = newMap(11, 1, &tiles_);
  CMap* wide = newMap(static_cast<int32_t>(kMaxMapCells), 1, &tiles_);
  ASSERT_NE(wide, nullptr);
  for (int32_t c = 0; c < 11; ++c) {
    narrow->cells[c] = wide->cells[c] = IntPair(c % 4, c / 4);
  }
  platFillBox(game.screen.mainLayer, 0, 0, 175, 239, kBackground);
  drawMap(narrow);
  const std::vector<uint32_t> expected(game.screen.mainLayer->pixels,
                                       game.screen.mainLayer->pixels + 176 * 240);
  platFillBox(game.screen.mainLayer, 0, 0, 175, 239, kBackground);
  drawMap(wide);
  const std::vector<uint32_t> drawn(game.screen.mainLayer->pixels,
                                    game.screen.mainLayer->pixels + 176 * 240);
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(pixel(175, 239), colourOf(10));
  destroyMap(narrow);
  destroyMap(wide);
}

// A typo in the terrain shows as a gap: a negative tile draws nothing, as a tile past the end.
TEST_F(DrawMapTest, TilesOutsideTheSheetLeaveAGap) {
  CMap* map = newMap(4, 1, &tiles_);
  parseTerrain(map, "-1 5 -4 20");
  platFillBox(game.screen.mainLayer, 0, 0, 175, 239, kBackground);
  drawMap(map);
  EXPECT_EQ(pixel(8, 232), kBackground) << "-1";
  EXPECT_EQ(pixel(24, 232), colourOf(5));
  EXPECT_EQ(pixel(40, 232), kBackground) << "-4";
  EXPECT_EQ(pixel(56, 232), kBackground) << "20, past the last tile";
  destroyMap(map);
}

}  // namespace
