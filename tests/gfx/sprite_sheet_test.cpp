/*
 * Exercises the sheet store, the frame arithmetic and the drawing of sprites and text. The
 * SheetTest cases write bitmaps into a temporary Graphics folder, load them by name through
 * loadSheet, and check the returned sheet, the store's table and the lines and pauses the script
 * recorded. The FrameArithmetic cases need only a sheet's numbers and leave its image null. The
 * DrawTest cases skip loading, draw from a hand-made sheet and look at the layers directly,
 * presenting a frame where the merged result matters. Both fixtures open a screen before each test
 * and close it afterwards.
 */
#include "gfx/sprite_sheet.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/bmp_writer.h"
#include "base/content_budget.h"
#include "gfx/screen.h"
#include "platform/script/script.h"
#include "support/address_space.h"
#include "support/lowered_budget.h"

namespace {

namespace fs = std::filesystem;

// 64 colours in blocks of 8 x 4, and one magenta pixel.
uint32_t blocks(int32_t x, int32_t y) {
  // The lone magenta pixel sits near the top left, so a flipped or mirrored picture shows at once.
  // With it a 64 x 32 picture has 65 colours, which still fit an 8-bit palette. For example (20,
  // 9) gives 2 x 0x200000 + 2 x 0x2000 + 0x0F = 0x40400F. Larger pictures can run past 24 bits, so
  // comparisons there need a mask.
  if (x == 3 && y == 1) return 0xFF00FF;
  return static_cast<uint32_t>((x / 8) * 0x200000 + (y / 4) * 0x2000 + 0x0F);
}

// Each test runs in a fresh working folder holding Graphics/, with the screen open.
class SheetTest : public testing::Test {
 protected:
  void SetUp() override {
    // Taken before the folder changes, so that TearDown can lead the process back.
    home_ = fs::current_path();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/maruk_sheets_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "Graphics");
    fs::current_path(folder_);
    initScreen(screen, IntPair(176, 240), 2, 0);
    openScreen(screen);
  }
  void TearDown() override {
    closeScreen(screen);
    // The process leaves the folder before it is deleted; otherwise later tests would start in a
    // working folder that no longer exists.
    fs::current_path(home_);
    fs::remove_all(folder_);
  }
  void write(const std::string& name, const std::vector<unsigned char>& bytes) {
    // The name goes into the path as it is, so a caller can write outside Graphics with a name
    // such as "../outside/sheet". The path is relative and depends on the working folder chosen in
    // SetUp.
    std::FILE* f = std::fopen(("Graphics/" + name + ".bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Expects one failed load: a null sheet, exactly one line, and a pause of 500 ms. The lines are
  // cleared here but the time slept keeps adding up within a test, so a caller that has already
  // seen failures passes the total so far.
  void expectFailedLoad(const std::string& name, int64_t sleptBefore = 0) {
    scriptClearLines();
    EXPECT_EQ(loadSheet(screen, name, 5, 5), nullptr) << name;
    ASSERT_EQ(scriptLines().size(), 1u);
    EXPECT_EQ(scriptLines()[0], name + " failed to load! ");
    EXPECT_EQ(scriptSleptMs() - sleptBefore, 500);
  }

  CScreen screen;

 private:
  fs::path home_, folder_;
};

TEST_F(SheetTest, LoadsEveryDepthIntoTheStore) {
  // The negative height makes a bitmap whose rows are stored from the top down. The sheet must
  // still report 32 rows, in the same order as the others.
  struct {
    const char* name;
    int32_t bits, height;
  } const cases[] = {{"deep", 32, 32}, {"true", 24, 32}, {"indexed", 8, 32}, {"topdown", 24, -32}};
  int32_t count = 0;
  for (const auto& c : cases) {
    write(c.name, makeBmp(64, c.height, c.bits, blocks));
    CSpriteSheet* sheet = loadSheet(screen, c.name, 5, 4);
    ASSERT_NE(sheet, nullptr) << c.name;
    EXPECT_EQ(sheet->frameWidthShift, 5);
    EXPECT_EQ(sheet->frameHeightShift, 4);
    EXPECT_EQ(sheet->imageWidth, 64);
    EXPECT_EQ(sheet->imageHeight, 32) << "the decoder's rows, top-down or not";
    ASSERT_NE(sheet->image, nullptr);
    ASSERT_EQ(sheet->image->width, 64);
    ASSERT_EQ(sheet->image->height, 32);
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // Alpha is masked off, since the depths need to agree only on colour.
        ASSERT_EQ(sheet->image->pixels[y * 64 + x] & 0xFFFFFF, blocks(x, y))
            << c.name << " " << x << "," << y;
      }
    }
    ++count;
    EXPECT_EQ(screen.imageCount, count);
    EXPECT_EQ(screen.images[count - 1].sheet, sheet);
    EXPECT_EQ(screen.images[count - 1].name, c.name);
  }
  EXPECT_TRUE(scriptLines().empty());
}

TEST_F(SheetTest, SameNameReturnsTheFirstSheet) {
  write("ship", makeBmp(64, 32, 24, blocks));
  // Two files whose names differ only in case, so the test needs a file system that keeps them
  // apart.
  write("Ship", makeBmp(32, 32, 24, blocks));
  CSpriteSheet* first = loadSheet(screen, "ship", 5, 5);
  ASSERT_NE(first, nullptr);
  // The name alone decides: the shifts 4 and 3 of this second call are ignored, and the sheet
  // keeps the 5 and 5 it was first loaded with.
  EXPECT_EQ(loadSheet(screen, "ship", 4, 3), first);
  EXPECT_EQ(first->frameWidthShift, 5);
  EXPECT_EQ(first->frameHeightShift, 5);
  EXPECT_EQ(screen.imageCount, 1);

  CSpriteSheet* other = loadSheet(screen, "Ship", 4, 4);  // names are case-sensitive
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(screen.imageCount, 2);
}

TEST_F(SheetTest, TheSixteenthSheetDoublesTheTable) {
  for (int32_t i = 0; i < 17; ++i) {
    const std::string name = "sheet" + std::to_string(i);
    write(name, makeBmp(16, 16, 24, blocks));
    ASSERT_NE(loadSheet(screen, name, 4, 4), nullptr);
    EXPECT_EQ(screen.imageCount, i + 1);
    // The table grows as soon as it is full, not when the next sheet arrives. With i = 15 the
    // count reaches 16 and the capacity is already 32, so there is an empty entry after the last
    // sheet, which the check of images[imageCount] relies on.
    EXPECT_EQ(screen.imageCapacity, i < 15 ? 16 : 32) << "after " << i + 1 << " sheets";
    ASSERT_EQ(screen.images.size(), static_cast<size_t>(screen.imageCapacity));
    EXPECT_EQ(screen.images[screen.imageCount].sheet, nullptr);
  }
  EXPECT_EQ(screen.images[15].name, "sheet15");
  // An early sheet is still found by its name after the table has grown, so the count stays at 17.
  EXPECT_NE(loadSheet(screen, "sheet3", 4, 4), nullptr);
  EXPECT_EQ(screen.imageCount, 17);
}

TEST_F(SheetTest, MissingFileSaysSoPausesAndIsTriedAgain) {
  expectFailedLoad("enemy_iter0");
  EXPECT_EQ(scriptLines()[0], "enemy_iter0 failed to load! ");
  // A failure leaves no entry behind. A remembered failure would keep the second attempt from
  // finding the file written below.
  EXPECT_EQ(screen.imageCount, 0);
  EXPECT_EQ(screen.images[0].sheet, nullptr);

  write("enemy_iter0", makeBmp(32, 32, 24, blocks));
  scriptClearLines();
  EXPECT_NE(loadSheet(screen, "enemy_iter0", 5, 5), nullptr);
  EXPECT_TRUE(scriptLines().empty());
  EXPECT_EQ(screen.imageCount, 1);
}

TEST_F(SheetTest, BrokenSizeFieldsFailLikeAMissingFile) {
  struct {
    const char* name;
    int32_t width, height;
  } const cases[] = {
      {"zero_width", 0, 16},       {"zero_height", 16, 0},
      {"negative_width", -16, 16}, {"huge", 20000, 20000},
      {"wide", 100000, 1},         {"tall", 1, -100000},
      {"too_many", 16384, 16384},  {"lowest_height", 16, INT_MIN},
  };
  int64_t slept = 0;
  for (const auto& c : cases) {
    // A header that claims the size, and no pixels behind it.
    std::vector<unsigned char> bytes = makeBmp(1, 1, 24, blocks);
    // Cuts the file after its two headers of 14 and 40 bytes.
    bytes.resize(54);
    // Width is stored at byte 18 and height at byte 22, lowest byte first. The cast to unsigned
    // keeps the bit pattern of negative sizes. INT_MIN is among the cases because its magnitude
    // does not fit in an int32_t.
    for (int32_t i = 0; i < 4; ++i) {
      bytes[18 + i] = static_cast<unsigned char>(static_cast<uint32_t>(c.width) >> (8 * i));
      bytes[22 + i] = static_cast<unsigned char>(static_cast<uint32_t>(c.height) >> (8 * i));
    }
    write(c.name, bytes);
    expectFailedLoad(c.name, slept);
    slept = scriptSleptMs();
  }
  // Only 20 bytes, so the file ends halfway through the width field at bytes 18 to 21.
  write("stub", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 16, 0});
  expectFailedLoad("stub", slept);
  EXPECT_EQ(screen.imageCount, 0);
}

// The creating step used to make a black sheet of the size the header claims before decoding;
// now a file the decoder refuses gives no sheet, as a missing one does.
TEST_F(SheetTest, AFileTheDecoderRefusesFailsLikeAMissingFile) {
  const std::vector<unsigned char> good = makeBmp(32, 16, 24, blocks);
  // Returns a copy of the good file with one 32-bit field replaced, lowest byte first, so each
  // case differs from a loadable bitmap in just that respect.
  auto withField = [&](size_t at, uint32_t value) {
    std::vector<unsigned char> b = good;
    for (int32_t i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(value >> (8 * i));
    return b;
  };
  std::vector<unsigned char> headerOnly = withField(18, 4096);
  // 26 bytes end right after the height field: the size can be read, but the rest of the header is
  // gone.
  headerOnly = std::vector<unsigned char>(headerOnly.begin(), headerOnly.begin() + 26);
  std::vector<unsigned char> cut = good;
  // The last 7 bytes belong to the last stored row, so the header and nearly all the pixels are
  // still good.
  cut.resize(good.size() - 7);
  std::vector<unsigned char> noPixels = good;
  noPixels.resize(54);
  std::vector<unsigned char> notBmp = good;
  notBmp[0] = 'X';
  std::vector<unsigned char> depth64 = good;
  // Byte 28 holds the bits per pixel. The values 4 and 5 put at byte 30 below are the compression
  // codes for embedded JPEG and PNG data.
  depth64[28] = 64;
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"header_only_4096", headerOnly},  {"no_pixels", noPixels},          {"cut_short", cut},
      {"jpeg_inside", withField(30, 4)}, {"png_inside", withField(30, 5)}, {"depth_64", depth64},
      {"not_a_bitmap", notBmp},
  };
  int64_t slept = 0;
  for (const auto& c : cases) {
    write(c.name, c.bytes);
    expectFailedLoad(c.name, slept);
    slept = scriptSleptMs();
  }
  EXPECT_EQ(screen.imageCount, 0);
}

// An OS/2 bitmap keeps its size in two 16-bit fields at bytes 18 and 20.
TEST_F(SheetTest, AnOs2BitmapLoadsWithTheSizeTheDecoderReads) {
  std::vector<unsigned char> b = {'B', 'M', 0, 0, 0, 0,   0, 0,  0, 0, 26, 0,  0,
                                  0,   12,  0, 0, 0, 128, 0, 64, 0, 1, 0,  24, 0};
  // Rows are stored from the bottom up and pixels as blue, green, red. A row takes 128 x 3 = 384
  // bytes, a multiple of four, so it needs no padding.
  for (int32_t y = 63; y >= 0; --y) {
    for (int32_t x = 0; x < 128; ++x) {
      const uint32_t c = blocks(x, y);
      b.push_back(c & 0xFF);
      b.push_back((c >> 8) & 0xFF);
      b.push_back((c >> 16) & 0xFF);
    }
  }
  write("boss_os2", b);
  CSpriteSheet* sheet = loadSheet(screen, "boss_os2", 7, 6);
  ASSERT_NE(sheet, nullptr);
  // Read as one 32-bit field, bytes 18 to 21 would give a width of 0x400080 instead of 128 and 64.
  EXPECT_EQ(sheet->imageWidth, 128);
  EXPECT_EQ(sheet->imageHeight, 64);
  EXPECT_EQ(sheet->image->pixels[1 * 128 + 3] & 0xFFFFFF, 0xFF00FFu);
  // At this corner blocks returns 0x1E1E00F, but the file kept only the low three bytes, so both
  // sides are masked to 0xE1E00F.
  EXPECT_EQ(sheet->image->pixels[63 * 128 + 127] & 0xFFFFFF, blocks(127, 63) & 0xFFFFFF);
}

// Names come from data files; only plain ones name a file of the folder.
TEST_F(SheetTest, ANameThatIsNotPlainFailsWithItsBytesEscaped) {
  fs::create_directories("outside");
  // The file really exists at the place the first name leads to, and so does the inner sheet
  // below, so those loads fail because of the name and not for want of a file.
  write("../outside/sheet", makeBmp(16, 16, 24, blocks));
  write("inner", makeBmp(16, 16, 24, blocks));
  // The string with a zero byte is given its length of 10. Without it the literal would end at the
  // zero and become "inner", which exists and would load.
  const struct {
    std::string name, shown;
  } cases[] = {
      {"../outside/sheet", "../outside/sheet"},
      {"..", ".."},
      {"sub\\inner", "sub\\\\inner"},
      {std::string("inner\0.txt", 10), "inner\\x00.txt"},
      {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
  };
  for (const auto& c : cases) {
    scriptClearLines();
    EXPECT_EQ(loadSheet(screen, c.name, 4, 4), nullptr) << c.shown;
    ASSERT_EQ(scriptLines().size(), 1u);
    // Written out rather than left to expectFailedLoad, which compares with the raw name. The
    // backslash is doubled as well, so an escaped byte cannot be confused with a name that
    // contains the same characters.
    EXPECT_EQ(scriptLines()[0], c.shown + " failed to load! ");
  }
  EXPECT_EQ(screen.imageCount, 0);
}

TEST_F(SheetTest, AFifoOrAFolderIsNoSheetAndNeverBlocks) {
  // Opening a pipe for reading normally waits for a writer. None ever comes here, so a plain open
  // would hang the test.
  ASSERT_EQ(mkfifo("Graphics/pipe.bmp", 0600), 0);
  fs::create_directory("Graphics/folder.bmp");
  expectFailedLoad("pipe");
  // The 500 is the pause already taken for the pipe.
  expectFailedLoad("folder", 500);
}

// A budget lowered to a megabyte or two above what is in use: a few sheets fit, the next is refused
// with the budget named, and releasing gives all of it back.
TEST_F(SheetTest, SheetsPastTheContentBudgetFailAndReleaseGivesTheBudgetBack) {
  // Measured before anything is loaded, so the last check can demand exactly the same figure back.
  const int64_t before = contentInUse();
  LoweredContentBudget lowered(budgetWithRoomOfAMegabyteOrTwo());
  // 256 x 256 at 24 bits: a 192 KB file, 256 KB decoded.
  write("big", makeBmp(256, 256, 24, blocks));
  fs::create_directory("Graphics/more");
  int32_t loaded = 0;
  std::string refusal;
  // The limit of 20 ends the loop even if no load is ever refused; the refusal then stays empty
  // and the comparison below fails.
  for (int32_t i = 0; i < 20 && refusal.empty(); ++i) {
    // Each load needs a new name, because a name already in the store returns its sheet without
    // loading anything.
    const std::string name = "big" + std::to_string(i);
    fs::copy_file("Graphics/big.bmp", "Graphics/" + name + ".bmp");
    scriptClearLines();
    if (loadSheet(screen, name, 5, 5)) {
      ++loaded;
    } else {
      ASSERT_EQ(scriptLines().size(), 1u);
      refusal = scriptLines()[0];
    }
  }
  EXPECT_GE(loaded, 4);
  // A decoded sheet takes 256 x 256 x 4 bytes = 256 KB, and the division drops any rest. One
  // megabyte of room gives 4 sheets, which is where the lower bound above comes from.
  EXPECT_EQ(loaded, (contentBudget() - before) / (256 << 10));
  // Numbering starts at 0, so the index of the refused sheet equals the number loaded.
  EXPECT_EQ(refusal, "big" + std::to_string(loaded) + " failed to load! (the " +
                         std::to_string(contentBudget() / kMegabyte) +
                         " MB content budget is used up)");
  releaseSheets(screen);
  EXPECT_EQ(contentInUse(), before);
}

TEST_F(SheetTest, ASheetAboveItsCapFailsLikeAMissingFile) {
  // 2049 x 2048 pixels is one column past the cap of a sheet; 2048 x 2048 is the cap.
  write("wide", makeBmp(2049, 2048, 24, [](int32_t, int32_t) { return 0u; }));
  expectFailedLoad("wide");
  write("most", makeBmp(2048, 2048, 24, [](int32_t, int32_t) { return 0u; }));
  EXPECT_NE(loadSheet(screen, "most", 4, 4), nullptr);
  // A file past its cap (here one byte of padding too many) says so.
  std::vector<unsigned char> padded = makeBmp(16, 16, 24, blocks);
  // The picture itself is a good 16 x 16 one followed by zeros, so the length of the file is the
  // only reason to refuse it.
  padded.resize(static_cast<size_t>(kBmpFileCap) + 1);
  write("padded", padded);
  scriptClearLines();
  EXPECT_EQ(loadSheet(screen, "padded", 4, 4), nullptr);
  EXPECT_EQ(scriptLines(),
            std::vector<std::string>{"padded failed to load! (larger than the 17 MB cap)"});
}

TEST(FrameArithmetic, ColumnsRowsAndIndices) {
  // The column is the remainder by the rounded number of columns and keeps the sign of the index;
  // the row divides by the unrounded number and rounds down. With 128 / 32 = 4 columns, index -1
  // gives column -1 and row floor(-0.25) = -1. With 2.5 columns, index 3 gives 3 % 2 = 1 and
  // floor(3 / 2.5) = 1.
  struct {
    int32_t imageWidth, shift, index, column, row;
  } const cases[] = {
      {128, 5, 0, 0, 0},
      {128, 5, 5, 1, 1},
      {128, 5, 7, 3, 1},
      {128, 5, -1, -1, -1},
      {256, 4, 33, 1, 2},
      {80, 5, 3, 1, 1},   // 2.5 columns: 2 for the remainder, 2.5 for rows
      {112, 5, 5, 1, 1},  // 3.5 columns round to 4
      // A quarter of a frame wide: the remainder is taken by one column, the rows by 0.25.
      {8, 5, 1, 0, 4},
      {8, 5, 5, 0, 20},
      {8, 5, -1, 0, -4},
  };
  for (const auto& c : cases) {
    const CSpriteSheet sheet{c.shift, 4, c.imageWidth, 64, nullptr};
    EXPECT_EQ(frameColumn(&sheet, c.index), c.column) << c.imageWidth << " " << c.index;
    EXPECT_EQ(frameRow(&sheet, c.index), c.row) << c.imageWidth << " " << c.index;
  }
  const CSpriteSheet uneven{5, 4, 80, 64, nullptr};
  // The way back also uses the unrounded number of columns: 1 + 1 x 2.5 = 3.5.
  EXPECT_EQ(frameIndex(&uneven, 1, 1), 4) << "3.5 rounds to even";
  const CSpriteSheet narrow{5, 5, 8, 8, nullptr};
  EXPECT_EQ(frameIndex(&narrow, 0, 4), 1) << "4 x 0.25";
  EXPECT_EQ(frameIndex(&narrow, 0, 5), 1) << "1.25 rounds to 1";
  EXPECT_EQ(frameIndex(&narrow, 0, 6), 2) << "1.5 rounds to even";
  const CSpriteSheet empty{5, 5, 0, 8, nullptr};
  EXPECT_EQ(frameColumn(&empty, 3), 0) << "no column at all: no division by zero";
}

TEST(FrameArithmetic, IndexAndCellInvertEachOther) {
  // Each width is a whole number of 16-pixel frames; with fractional columns the round trip need
  // not hold. For a width of 48, index 7 becomes column 1 and row 2, and 1 + 2 x 3 is 7 again.
  for (int32_t width : {16, 48, 128, 256}) {
    const CSpriteSheet sheet{4, 4, width, 64, nullptr};
    for (int32_t i = 0; i < 64; ++i) {
      const int32_t c = frameColumn(&sheet, i), r = frameRow(&sheet, i);
      EXPECT_GE(c, 0);
      EXPECT_LT(c, width / 16);
      EXPECT_EQ(frameIndex(&sheet, c, r), i) << width << " " << i;
    }
  }
}

// Drawing, on hand-made sheets: frame 0 is colour A with one magenta pixel at its corner,
// frame 1 is plain colour B.
constexpr uint32_t kA = 0xFF112233, kB = 0xFF445566;

class DrawTest : public testing::Test {
 protected:
  void SetUp() override {
    initScreen(screen, IntPair(176, 240), 2, 0);
    openScreen(screen);
    PlatImage* image = platCreateImage(64, 32, kA);
    // The far corner is inclusive, so frame 1 fills columns 32 to 63.
    platFillBox(image, 32, 0, 63, 31, kB);
    image->pixels[0] = 0xFFFF00FF;
    // The sheet is never put in the screen's store, so the fixture owns its image and TearDown has
    // to destroy it.
    sheet = CSpriteSheet{5, 5, 64, 32, image};
  }
  void TearDown() override {
    platDestroyImage(sheet.image);
    closeScreen(screen);
  }
  static uint32_t at(const PlatImage* image, int32_t x, int32_t y) {
    return image->pixels[y * image->width + x];
  }
  static bool untouched(const PlatImage* image, uint32_t colour) {
    for (int32_t i = 0; i < image->width * image->height; ++i) {
      if (image->pixels[i] != colour) return false;
    }
    return true;
  }

  CScreen screen;
  CSpriteSheet sheet;
};

TEST_F(DrawTest, LayersAndModes) {
  // A marker for the table only: it differs from each colour the cases expect, so it cannot hide a
  // real result.
  constexpr uint32_t kNone = 1;  // the layer stays as it was
  struct {
    int32_t layer, mode;
    std::vector<double> randoms;
    uint32_t main, sprite;  // at the frame's second pixel
    bool shadow;
  } const cases[] = {
      {kLayerMain, kDrawTransparent, {}, kA, kNone, false},
      {kLayerMain, kDrawInvert, {}, ~kA, kNone, false},
      {kLayerSpriteOnly, kDrawTransparent, {}, kNone, kA, false},
      {kLayerShadowed, kDrawTransparent, {}, kNone, kA, true},
      {kLayerShadowed, kDrawInvert, {}, kNone, ~kA, true},
      {kLayerShadowed, kDrawBrighten, {}, kNone, kA | 0xFF808080, true},
      {kLayerShadowed, kDrawGreyNoise, {0.0, 0.5}, kNone, kA | 0xFF404040, true},
      {kLayerShadowed, kDrawRedNoise, {0.0, 0.5}, kNone, kA | 0xFF601818, true},
      {kLayerShadowed, 5, {}, kNone, kNone, true},  // no such mode: the shadow alone
      {2, -1, {}, kNone, kNone, true},              // any layer above the main one is shadowed
      {kLayerSpriteOnly, 7, {}, kNone, kNone, false},
  };
  for (const auto& c : cases) {
    // All three layers are wiped for each case, as the checks for an untouched layer look at every
    // pixel.
    platFillBox(screen.mainLayer, 0, 0, 175, 239, 0xFF000000);
    platFillBox(screen.spriteLayer, 0, 0, 175, 239, kMagenta);
    platFillBox(screen.shadowLayer, 0, 0, 175, 239, kMagenta);
    // The noise modes draw random numbers, so they are queued before the sprite is drawn to make
    // the result predictable.
    scriptQueueRandom(c.randoms);
    drawSprite(screen, &sheet, Vec2(72, 10), IntPair(0, 0), c.layer, c.mode);
    const std::string what = "layer " + std::to_string(c.layer) + " mode " + std::to_string(c.mode);
    if (c.main == kNone) {
      EXPECT_TRUE(untouched(screen.mainLayer, 0xFF000000)) << what;
    } else {
      // Column 73 is the frame's second pixel; column 72 is its magenta corner, which must leave
      // the layer alone.
      EXPECT_EQ(at(screen.mainLayer, 73, 10), c.main) << what;
      EXPECT_EQ(at(screen.mainLayer, 72, 10), 0xFF000000u) << what << ": magenta is transparent";
    }
    if (c.sprite == kNone) {
      EXPECT_TRUE(untouched(screen.spriteLayer, kMagenta)) << what;
    } else {
      EXPECT_EQ(at(screen.spriteLayer, 73, 10), c.sprite) << what;
      EXPECT_EQ(at(screen.spriteLayer, 72, 10), kMagenta) << what;
    }
    if (c.shadow) {
      // The shadow is the frame's shape 16 rows lower. At x = 72 the frame's centre is 72 + 16 =
      // 88, the middle of the 176 columns, so it is not moved sideways and covers columns 72 to
      // 103 and rows 26 to 57.
      EXPECT_EQ(at(screen.shadowLayer, 73, 26), 0u) << what;
      EXPECT_EQ(at(screen.shadowLayer, 103, 57), 0u) << what;
      EXPECT_EQ(at(screen.shadowLayer, 72, 26), kMagenta) << what << ": magenta casts none";
      EXPECT_EQ(at(screen.shadowLayer, 104, 26), kMagenta) << what;
      EXPECT_EQ(at(screen.shadowLayer, 73, 25), kMagenta) << what;
    } else {
      EXPECT_TRUE(untouched(screen.shadowLayer, kMagenta)) << what;
    }
  }
}

TEST_F(DrawTest, ShadowIsPushedAwayFromTheCentreLine) {
  struct {
    double x;
    int32_t first, last;  // shadow columns, clipped to the layer
  } const cases[] = {{72, 72, 103}, {0, 0, 17}, {100.4, 106, 137}, {150, 166, 175}};
  for (const auto& c : cases) {
    platFillBox(screen.shadowLayer, 0, 0, 175, 239, kMagenta);
    // Frame 1 has no magenta pixel. Row 26 is the shadow's top row, where the corner of frame 0
    // would leave a hole in the first column.
    drawSprite(screen, &sheet, Vec2(c.x, 10), IntPair(1, 0), kLayerShadowed, kDrawTransparent);
    EXPECT_EQ(at(screen.shadowLayer, c.first, 26), 0u) << c.x;
    EXPECT_EQ(at(screen.shadowLayer, c.last, 26), 0u) << c.x;
    // The neighbouring column is checked only where it lies inside the layer; column -1 would read
    // outside the row.
    if (c.first > 0) {
      EXPECT_EQ(at(screen.shadowLayer, c.first - 1, 26), kMagenta) << c.x;
    }
    if (c.last < 175) {
      EXPECT_EQ(at(screen.shadowLayer, c.last + 1, 26), kMagenta) << c.x;
    }
  }
  // The second frame is drawn, not the first.
  EXPECT_EQ(at(screen.spriteLayer, 150, 10), kB);
}

TEST_F(DrawTest, OverlappingShadowsDarkenOnce) {
  platFillBox(screen.mainLayer, 0, 0, 175, 239, 0xFF808080);
  // Mode 5 draws no sprite, so the main layer shows nothing but the shadows after the frame is
  // presented.
  drawSprite(screen, &sheet, Vec2(72, 10), IntPair(1, 0), kLayerShadowed, 5);  // shadow at 72..103
  drawSprite(screen, &sheet, Vec2(80, 10), IntPair(1, 0), kLayerShadowed, 5);  // shadow at 82..113
  presentFrame(screen);
  EXPECT_EQ(at(screen.mainLayer, 75, 30), 0xFF404040u);
  // Column 90 lies under both shadows. It is halved once, from 0x80 to 0x40; darkening per sprite
  // would give 0x20. The window pixel (180, 60) read below is this same one at scale 2.
  EXPECT_EQ(at(screen.mainLayer, 90, 30), 0xFF404040u);
  EXPECT_EQ(at(screen.mainLayer, 110, 30), 0xFF404040u);
  EXPECT_EQ(at(screen.mainLayer, 120, 30), 0xFF808080u);
  EXPECT_EQ(scriptWindowPixel(180, 60), 0xFF404040u);
}

// A row of frames draws what its frames draw one by one on the main layer, frames past the sheet
// and frames wider than the step included, and touches no other layer.
TEST_F(DrawTest, ARowOfFramesIsItsFramesOneByOne) {
  // Columns 2 and -1 and row 5 lie outside the 64 x 32 sheet and must draw nothing, yet they still
  // take up a step in the row.
  const std::vector<IntPair> frames = {{0, 0}, {1, 0}, {2, 0}, {-1, 0}, {1, 0}, {0, 0}, {0, 5}};
  // Frames are 32 wide, so the steps make them touch, overlap by half, or leave gaps of 8. The
  // start at -8 and row 220 also clips the row at the left and the bottom.
  for (double step : {32.0, 16.0, 40.0}) {
    platFillBox(screen.mainLayer, 0, 0, 175, 239, 0xFF000000);
    for (size_t i = 0; i < frames.size(); ++i) {
      drawSprite(screen, &sheet, Vec2(-8 + i * step, 220), frames[i], kLayerMain, kDrawTransparent);
    }
    // Copies the pixels out, because the same layer is wiped and drawn again for the comparison.
    const std::vector<uint32_t> want(screen.mainLayer->pixels,
                                     screen.mainLayer->pixels + 176 * 240);
    platFillBox(screen.mainLayer, 0, 0, 175, 239, 0xFF000000);
    drawSpriteRow(screen, &sheet, Vec2(-8, 220), step, frames.data(),
                  static_cast<int32_t>(frames.size()));
    const std::vector<uint32_t> got(screen.mainLayer->pixels, screen.mainLayer->pixels + 176 * 240);
    EXPECT_EQ(got, want) << "step " << step;
  }
  EXPECT_TRUE(untouched(screen.spriteLayer, kMagenta));
  EXPECT_TRUE(untouched(screen.shadowLayer, kMagenta));
  platFillBox(screen.mainLayer, 0, 0, 175, 239, 0xFF000000);
  drawSpriteRow(screen, nullptr, Vec2(0, 0), 16, frames.data(), 2);
  EXPECT_TRUE(untouched(screen.mainLayer, 0xFF000000)) << "no sheet, nothing drawn";
}

TEST_F(DrawTest, NullAndNarrowSheets) {
  drawSprite(screen, nullptr, Vec2(10, 10), IntPair(0, 0), kLayerShadowed, kDrawTransparent);
  EXPECT_TRUE(untouched(screen.spriteLayer, kMagenta));
  EXPECT_TRUE(untouched(screen.shadowLayer, kMagenta));

  PlatImage* small = platCreateImage(8, 8, kB);
  // The shifts promise frames of 32 x 32, but the image has only 8 x 8 pixels. The drawing must
  // stop at the image's edge, so columns 20 to 27 are painted and 28 is not.
  const CSpriteSheet narrow{5, 5, 8, 8, small};
  drawSprite(screen, &narrow, Vec2(20, 20), IntPair(0, 0), kLayerSpriteOnly, kDrawTransparent);
  EXPECT_EQ(at(screen.spriteLayer, 27, 27), kB);
  EXPECT_EQ(at(screen.spriteLayer, 28, 27), kMagenta);
  platDestroyImage(small);
}

TEST_F(DrawTest, TextGoesOnTheSpriteLayerAndStaysOnceShown) {
  drawText(screen, "Loading", IntPair(3, 4));
  PlatImage* expected = platCreateImage(176, 240, kMagenta);
  platDrawText(expected, 3, 4, "Loading");
  int32_t inked = 0;
  for (int32_t i = 0; i < 176 * 240; ++i) {
    ASSERT_EQ(screen.spriteLayer->pixels[i], expected->pixels[i]) << i;
    // Counts the white pixels so that the window can be checked by number further down, and so
    // that an empty drawing does not pass.
    if (expected->pixels[i] == 0xFFFFFFFF) ++inked;
  }
  platDestroyImage(expected);
  ASSERT_GT(inked, 0);
  EXPECT_TRUE(untouched(screen.mainLayer, 0xFF000000));

  presentFrame(screen);
  // The second frame finds the sprite layer already cleared, so the text can come only from the
  // main layer it was merged into.
  presentFrame(screen);
  int32_t shown = 0;
  // The text at (3, 4) starts at window pixel (6, 8). Seven letters of 8 x 8 pixels take 112 x 16
  // there, and each inked pixel counts four times.
  for (int32_t y = 8; y < 24; ++y) {
    for (int32_t x = 6; x < 6 + 2 * 8 * 7; ++x) shown += scriptWindowPixel(x, y) == 0xFFFFFFFF;
  }
  EXPECT_EQ(shown, 4 * inked);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizers reserve far more address space up front, so these tests run in the plain builds.
// A 12 MB file and its 16 MB picture do not fit in 8 MB: a failed load, like a missing file.
TEST_F(SheetTest, AFailedAllocationIsAFailedLoad) {
  write("most", makeBmp(2048, 2048, 24, [](int32_t, int32_t) { return 0u; }));
  // In a fresh process: a forked one may find the picture's room free in the heap that the
  // tests before left behind, and load it.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The style is a global flag, so the old value is kept and put back for the tests that follow.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With this style the child runs the test again from its start, so it has its own folder and its
  // own copy of the file. The memory limit binds the child alone. The child reports through its
  // exit code, which is 0 only when the load failed, one line said so and the store stayed empty.
  EXPECT_EXIT(
      {
        limitAddressSpace(8 << 20);
        scriptClearLines();
        const bool failed = loadSheet(screen, "most", 4, 4) == nullptr;
        // Where the memory runs out decides whether the line gives a reason.
        const bool said =
            scriptLines().size() == 1 && scriptLines()[0].rfind("most failed to load! ", 0) == 0;
        std::_Exit(failed && said && screen.imageCount == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}
#endif

}  // namespace
