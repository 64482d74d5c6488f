/*
 * Checks how a map text file becomes a CMap and the director's AI settings. readMapSettings splits
 * the text into keys with joined value lines, and loadMap takes the last value of each key, checks
 * them, loads the tileset and fills the grid. It returns -1 on success; on failure it returns 0,
 * leaves the map pointer null and the director as it was, and a file that exists but is unusable
 * is reported in one line. The fixture writes its files into a temporary folder and shares the
 * global game, which TearDown restores.
 */
#include "map/map_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

#include "base/bmp_writer.h"
#include "game/game.h"
#include "gfx/screen.h"
#include "map/map.h"
#include "platform/script/script.h"
#include "support/address_space.h"
#include "support/temp_dir.h"

namespace {

// An uncompressed 24-bit BMP of one colour.
std::string solidBmp(int32_t width, int32_t height) {
  const std::vector<unsigned char> bmp =
      makeBmp(width, height, 24, [](int32_t, int32_t) { return 0x404040u; });
  return std::string(bmp.begin(), bmp.end());
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// Tests address these entries by position: 1 is the width, 2 the height, 3 the terrain. Reordering
// them would make those tests change the wrong setting. The header is absent because a map loads
// without one.
const Settings kComplete = {
    {"map.tileset", " tiles"},       {"map.width", " 3"},        {"map.height", " 2"},
    {"map.terrain", " 1 2 3 4 5 6"}, {"ai.difficulty", " hard"}, {"ai.boss", " big"},
    {"ai.enemies", " many"},         {"ai.words", " w1 w2"},
};

// The values bring their own leading space, which is what marks a line as a value.
std::string fileOf(const Settings& settings) {
  std::string text;
  for (const auto& [key, value] : settings) text += key + ":\n" + value + "\n";
  return text;
}

// Row 0 is the bottom of the map. The cast makes the index arithmetic size_t, so a large grid
// cannot overflow int32_t.
IntPair cellAt(const CMap* map, int32_t column, int32_t row) {
  return map->cells[static_cast<size_t>(row) * map->width + column];
}

class LoadMapTest : public testing::Test {
 protected:
  void SetUp() override {
    // At 64 x 32 pixels the sheet holds four frames of 16 x 16 in a row, so tile n is frame (n %
    // 4, n / 4).
    folder_.write("Graphics/tiles.bmp", solidBmp(64, 32));
    game.director = CDirector{};
    // Recognisable old values let expectDirectorUnchanged tell a failed load that wrote nothing
    // from one that wrote part of the settings.
    setAiSettings(game.director, "old difficulty", "old boss", "old enemies", "old1 old2");
  }
  void TearDown() override {
    // destroyMap accepts null, so this also works after a load that built no map.
    destroyMap(map_);
    closeScreen(game.screen);
    game.director = CDirector{};
  }

  // Replaces the fixture's map. The previous one is destroyed first because loadMap overwrites the
  // pointer, and the result belongs to the fixture until the next load or TearDown.
  int32_t load(const std::string& text) {
    folder_.write("level.txt", text);
    destroyMap(map_);
    map_ = nullptr;
    return loadMap(game, "level.txt", &map_);
  }

  void expectDirectorUnchanged() const {
    EXPECT_EQ(game.director.difficulty, "old difficulty");
    EXPECT_EQ(game.director.boss, "old boss");
    EXPECT_EQ(game.director.enemies, "old enemies");
    EXPECT_EQ(game.director.words.items, (std::vector<std::string>{"old1", "old2"}));
  }

  TempDir folder_;
  CMap* map_ = nullptr;
};

TEST_F(LoadMapTest, ReadsTheWholeFile) {
  const std::string text =
      "' a level for the tests\r\n"
      "HEADER:\r\n"
      " test level\r\n"
      "   second line  \r\n"
      "Map.Tileset:   \r\n"
      " tiles\r\n"
      "\r\n"
      "MAP.WIDTH:\n"
      " 4\n"
      "map.height: \n"
      " 3\n"
      "unknown.key:\n"
      " whatever\n"
      "map.terrain:\n"
      "   1   2   2   1\n"
      "   8   6   6   8\n"
      "   4   4   4   4\n"
      "ai.difficulty:\n"
      " easy\n"
      "ai.boss:\n"
      " none\n"
      "ai.enemies:\n"
      " none\n"
      "AI.Words:\n"
      "  wave1  wave2\n";
  ASSERT_EQ(load(text), -1);
  ASSERT_NE(map_, nullptr);
  EXPECT_EQ(map_->width, 4);
  EXPECT_EQ(map_->height, 3);
  EXPECT_EQ(map_->scroll, 0.0);
  EXPECT_EQ(map_->tilesetName, "tiles");
  // Value lines are joined with one space and the result is trimmed at both ends. The second
  // line's own three leading spaces stay, which makes four between the parts.
  EXPECT_EQ(map_->header, "test level    second line");
  ASSERT_NE(map_->tileset, nullptr);
  EXPECT_EQ(map_->tileset->frameWidthShift, 4);
  EXPECT_EQ(map_->tileset->frameHeightShift, 4);
  EXPECT_EQ(map_->tileset->imageWidth, 64);
  // The text lists the top row first, so its last line, all 4s, is row 0. On four columns, tile 4
  // is frame (0, 1) and tile 6 in the row above is (2, 1).
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(cellAt(map_, c, 0), IntPair(0, 1));
  EXPECT_EQ(cellAt(map_, 0, 1), IntPair(0, 2));
  EXPECT_EQ(cellAt(map_, 1, 1), IntPair(2, 1));
  EXPECT_EQ(cellAt(map_, 0, 2), IntPair(1, 0));
  EXPECT_EQ(cellAt(map_, 2, 2), IntPair(2, 0));

  EXPECT_EQ(game.director.difficulty, "easy");
  EXPECT_EQ(game.director.boss, "none");
  EXPECT_EQ(game.director.enemies, "none");
  // Words are split at every single space, so the double space between the two names yields an
  // empty word that counts.
  EXPECT_EQ(game.director.words.items, (std::vector<std::string>{"wave1", "", "wave2"}));
  EXPECT_EQ(game.director.words.count, 3);
}

TEST_F(LoadMapTest, HowValueLinesJoin) {
  const struct {
    const char* widthPart;
    int32_t width;
  } cases[] = {
      {"map.width:\n 1\n 2\n", 1},              // "1  2" reads as 1
      {"map.width:\n 2\nmap.width:\n 3\n", 3},  // the last one wins
      {"map.width:\n' a comment\n 3\n", 3},     // still the width's value
      {"map.width:\n\n 2\n", 2},                // so is a line after a blank one
      {"map.width:\n2\n 3\n", 3},               // no leading space: not a value line
      {"map.width:\n 2.5\n", 2},                // halves to even
      {"map.width:\n 3.5\n", 4},
      {"map.width:\n 2\n'map.width:\n 3\n", 2},  // a quoted line starts no setting
  };
  for (const auto& c : cases) {
    Settings settings = kComplete;
    // With the width gone, the later entries move up by one and index 2 is the terrain. The widest
    // case needs 4 x 2 = 8 cells, and the text below supplies ten numbers.
    settings.erase(settings.begin() + 1);  // the width comes from the case
    // Cells for the widest case; the rest of the numbers are ignored.
    settings[2].second = " 1 1 1 1 1 1 1 1 1 1";
    // The case's lines come first, so the map.tileset key that follows ends the width's value.
    ASSERT_EQ(load(std::string(c.widthPart) + fileOf(settings)), -1) << c.widthPart;
    EXPECT_EQ(map_->width, c.width) << c.widthPart;
  }
}

TEST_F(LoadMapTest, ValueLinesBeforeAnyKeyBelongToNothing) {
  ASSERT_EQ(load(" 7\n" + fileOf(kComplete)), -1);
  EXPECT_EQ(map_->width, 3);
  EXPECT_EQ(map_->header, "");
}

TEST_F(LoadMapTest, FailuresBuildNothingAndKeepTheDirector) {
  std::vector<std::pair<std::string, std::string>> cases;
  // Each required key gives two cases, one with the key left out and one with a value of blanks
  // only.
  for (size_t i = 0; i < kComplete.size(); ++i) {
    Settings missing = kComplete;
    missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(i));
    cases.emplace_back("without " + kComplete[i].first, fileOf(missing));
    Settings empty = kComplete;
    empty[i].second = "   ";
    cases.emplace_back("empty " + kComplete[i].first, fileOf(empty));
  }
  // The last two products exceed int32_t, so the cell count has to be worked out in a wider type.
  // The 0.5 rounds half to even and becomes 0.
  const struct {
    const char* name;
    const char* width;
    const char* height;
  } sizes[] = {
      {"zero width", " 0", " 2"},
      {"negative height", " 3", " -2"},
      {"width no number", " abc", " 2"},
      {"width rounds to 0", " 0.5", " 2"},
      {"absurd size", " 100000", " 100000"},
      {"largest int32 size", " 2147483647", " 2147483647"},
  };
  for (const auto& size : sizes) {
    Settings settings = kComplete;
    settings[1].second = size.width;
    settings[2].second = size.height;
    cases.emplace_back(size.name, fileOf(settings));
  }
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(load(text), 0) << name;
    EXPECT_EQ(map_, nullptr) << name;
    expectDirectorUnchanged();
    // No image may be in use after a failure, so the settings and the size must be checked before
    // the tileset is loaded.
    EXPECT_EQ(game.screen.imageCount, 0) << name << ": the tileset was loaded";
  }
  // And the complete file loads, so each case failed for its own reason.
  EXPECT_EQ(load(fileOf(kComplete)), -1);
}

// A map that is there but does not load says so in one line, with the file's name and why; a
// missing one stays silent (the level then has no terrain, as it would with no map at all).
TEST_F(LoadMapTest, AFailedLoadSaysWhyInOneLine) {
  // This text has 145 characters, so its first 72 end after the 5 in map.terrain. The terrain is
  // then one number short, which is no error, and the first missing key is ai.difficulty.
  const std::string whole = fileOf(kComplete);
  Settings withoutHeight = kComplete;
  withoutHeight.erase(withoutHeight.begin() + 2);
  Settings zeroWidth = kComplete;
  zeroWidth[1].second = " 0";
  const struct {
    const char* name;
    std::string text;
    std::string line;
  } cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2), "level.txt: no value for ai.difficulty:"},
      {"emptied", "", "level.txt: the file is empty"},
      {"without a key line", fileOf(withoutHeight), "level.txt: no value for map.height:"},
      {"no cells", fileOf(zeroWidth), "level.txt: a map of 0 x 2 cells has no cells"},
  };
  for (const auto& c : cases) {
    // Clearing the lines for each case lets the comparison below demand exactly one line.
    scriptClearLines();
    EXPECT_EQ(load(c.text), 0) << c.name;
    EXPECT_EQ(map_, nullptr) << c.name;
    EXPECT_EQ(scriptLines(), std::vector<std::string>{c.line}) << c.name;
  }
  scriptClearLines();
  EXPECT_EQ(loadMap(game, "no_such_map.txt", &map_), 0);
  EXPECT_TRUE(scriptLines().empty());
}

TEST(ReadMapSettings, KeepsEverySettingWithTheLinesItCameFrom) {
  const std::string text =
      " stray\n"
      "Map.Width :  \n"
      " 1\n"
      "' a comment\n"
      " 2\n"
      "map.height\n"
      " 3\n"
      "'ai.words:\n"
      "map.width:\n"
      " 4\n"
      "header:";
  // Keys are lowercased but keep a blank before the colon, so "map.width " and "map.width" differ.
  // The line map.height has no colon and starts no setting, so the 3 after it still goes to the
  // first width. Line numbers count from 1, including lines that are skipped.
  const std::vector<CMapSetting> settings = readMapSettings(text);
  ASSERT_EQ(settings.size(), 3u);
  EXPECT_EQ(settings[0].key, "map.width ");
  EXPECT_EQ(settings[0].value, "1  2  3");
  EXPECT_EQ(settings[0].keyLine, 2);
  EXPECT_EQ(settings[0].valueLines, (std::vector<int32_t>{3, 5, 7}));
  EXPECT_EQ(settings[1].key, "map.width");
  EXPECT_EQ(settings[1].keyLine, 9);
  EXPECT_EQ(settings[1].valueLines, (std::vector<int32_t>{10}));
  EXPECT_EQ(settings[2].key, "header");
  EXPECT_TRUE(settings[2].valueLines.empty());
  // The one that counts is the last of its key.
  EXPECT_EQ(mapSetting(settings, "map.width"), "4");
  // A key that was never set reads as an empty string.
  EXPECT_EQ(mapSetting(settings, "map.height"), "");

  std::string key;
  EXPECT_EQ(mapKeyLine("AI.Words:  ", key), -1);
  EXPECT_EQ(key, "ai.words");
  // A key line must start without a quote or a space and end in a colon, apart from trailing
  // blanks.
  for (const char* other : {"'ai.words:", "ai.words", " ai.words: x", " ai.words:", ""}) {
    EXPECT_EQ(mapKeyLine(other, key), 0) << other;
  }
}

TEST_F(LoadMapTest, AValueLineEndingInAColonIsAValue) {
  Settings settings = kComplete;
  for (auto& [key, value] : settings) {
    if (key == "ai.boss") value = " big one:";
  }
  // The leading space decides before the colon does, so this line does not start a new setting.
  ASSERT_EQ(load(fileOf(settings)), -1);
  EXPECT_EQ(game.director.boss, "big one:");
}

TEST_F(LoadMapTest, UnreadableFile) {
  // The pointer starts out non-null to show that a failed load sets it to null itself.
  CMap stale;
  CMap* out = &stale;
  EXPECT_EQ(loadMap(game, "no_such_map.txt", &out), 0);
  EXPECT_EQ(out, nullptr);
  expectDirectorUnchanged();
}

// The widest grid a map may have loads; one cell more is refused with a line that says why.
TEST_F(LoadMapTest, AMapAboveTheCellLimitIsRefusedAndSaysWhy) {
  Settings settings = kComplete;
  // 4194305 x 4 is 16777220 cells; 4194304 columns would meet the limit of 16777216 exactly.
  settings[1].second = " 4194305";
  settings[2].second = " 4";
  scriptClearLines();
  EXPECT_EQ(load(fileOf(settings)), 0);
  EXPECT_EQ(map_, nullptr);
  expectDirectorUnchanged();
  EXPECT_EQ(scriptLines(),
            std::vector<std::string>{"level.txt: a map of 4194305 x 4 cells is larger than the "
                                     "16777216 cells (128 MB) a map may have"});

  // One row of kMaxMapCells columns is exactly at the limit. The terrain text still has only six
  // numbers; the other cells stay at frame zero.
  settings[1].second = " " + std::to_string(kMaxMapCells);
  settings[2].second = " 1";
  scriptClearLines();
  EXPECT_EQ(load(fileOf(settings)), -1);
  ASSERT_NE(map_, nullptr);
  EXPECT_EQ(map_->width, kMaxMapCells);
  EXPECT_TRUE(scriptLines().empty());
}

TEST_F(LoadMapTest, AFifoIsNoMapFile) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // a loader that simply opened it would hang the test.
  ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
  EXPECT_EQ(loadMap(game, "pipe.txt", &map_), 0);
  EXPECT_EQ(map_, nullptr);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizers reserve far more address space up front, so these tests run in the plain builds.
// The widest grid takes 128 MB of cells; with 32 MB left the allocation fails, and the load
// fails with a line instead of an exception leaving it.
TEST_F(LoadMapTest, AFailedAllocationIsAFailedLoad) {
  Settings settings = kComplete;
  settings[1].second = " " + std::to_string(kMaxMapCells);
  settings[2].second = " 1";
  folder_.write("level.txt", fileOf(settings));
  // The block runs in a child process, so the reduced address space does not reach the other
  // tests. The child exits with 0 only if the result, the null pointer and the reported line are
  // all as expected.
  EXPECT_EXIT(
      {
        limitAddressSpace(32 << 20);
        CMap* map = nullptr;
        const int32_t result = loadMap(game, "level.txt", &map);
        const bool said =
            !scriptLines().empty() && scriptLines().back() == "level.txt: out of memory";
        std::_Exit(result == 0 && map == nullptr && said ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
