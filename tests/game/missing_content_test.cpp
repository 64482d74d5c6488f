// The game started with its content missing, partly removed or cut in half: it reports what it
// must, waits where it must, and then runs the menu, the demo and play without failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/scan_codes.h"
#include "game/game.h"
#include "game/machines.h"
#include "game/run_loop.h"
#include "platform/script/script.h"
#include "platform/script/script_audio.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr char kMapFile[] = "test_map_save_iter3_1.txt";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int64_t countLines(bool (*match)(const std::string&, const std::string&), const std::string& part) {
  const std::vector<std::string>& lines = scriptLines();
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& line) { return match(line, part); });
}

constexpr char kSheetFailure[] = " failed to load! ";
constexpr char kSoundFailure[] = "couldn't load sound file:Sound/";
constexpr char kMusicFailure[] = "couldn't load music file:Sound/";

std::string sheetLine(const std::string& name) {
  return name + kSheetFailure;
}
std::string effectLine(const std::string& name) {
  return kSoundFailure + name + ".wav";
}
std::string musicLine(const std::string& name) {
  return kMusicFailure + name + ".mp3";
}

// What every level load asks for, and only a level load.
const std::vector<std::string> kLevelOnlyLines = {
    sheetLine("boss_iter0"),    sheetLine("enemy_iter0"),     sheetLine("ebullet_iter0"),
    sheetLine("bullet_iter0"),  sheetLine("ground_iter0"),    effectLine("laser1_iter1"),
    effectLine("laser2_iter1"), effectLine("explode1_iter1"), musicLine("track01_iter1")};
// What the game itself asks for whatever its data files say: the level's files, the menu's
// sheet and music, the ship's and the options' sheets.
std::vector<std::string> gameOwnLines() {
  std::vector<std::string> lines = kLevelOnlyLines;
  for (const char* sheet : {"menu_iter2", "player_iter0", "option_iter2"}) {
    lines.push_back(sheetLine(sheet));
  }
  lines.push_back(musicLine("track04_iter3"));
  return lines;
}

bool isSheetLine(const std::string& line) {
  return endsWith(line, kSheetFailure);
}
bool isSoundLine(const std::string& line) {
  return startsWith(line, kSoundFailure) || startsWith(line, kMusicFailure);
}
// A map or path file that is there but does not load.
bool isMapOrPathLine(const std::string& line) {
  return startsWith(line, std::string(kMapFile) + ": ") || startsWith(line, "Path/");
}

std::set<std::string> distinctLines() {
  return std::set<std::string>(scriptLines().begin(), scriptLines().end());
}

// Drives whole frames of the game and keeps the account of what it should have done.
class Session {
 public:
  void begin() {
    beginCycle(game);
    begun_ = true;
  }
  void end() {
    if (begun_) releaseGame(game);
    begun_ = false;
  }

  void frame() {
    // A mode entered in this frame loads the level; the title menu entered loads its music.
    if (game.gameEntered == 0 && (game.gameState == kGameDemo || game.gameState == kGamePlay)) {
      ++levelLoads_;
    }
    const bool menuWasUp = game.menuEntered != 0;
    runFrame(game);
    ++frames_;
    if (!menuWasUp && game.menuEntered != 0 && game.menuState == kMenuTitle) ++menuEntries_;
    if (game.gameState == kGamePlay && game.levelMap) sawMap_ = true;
  }
  void runFor(double seconds) {
    const double end = scriptTime() + seconds;
    while (scriptTime() < end) frame();
  }
  // Held for one frame, released for the next.
  void press(int32_t scanCode) {
    scriptSetKey(scanCode, true);
    frame();
    scriptSetKey(scanCode, false);
    frame();
  }
  // Steers in turn left, up, right and down, two seconds each, firing all the while.
  void fly(double seconds) {
    const int32_t directions[] = {kScanLeft, kScanUp, kScanRight, kScanDown};
    scriptSetKey(kScanZ, true);
    for (int step = 0; step * 2.0 < seconds; ++step) {
      const int32_t key = directions[step % 4];
      scriptSetKey(key, true);
      runFor(2.0);
      scriptSetKey(key, false);
    }
    scriptSetKey(kScanZ, false);
  }

  // Every pause the game may make: 12 ms after each frame, 2 x 100 ms in each level load and
  // 500 ms after each sheet that failed to load.
  int64_t expectedSleepMs() const {
    return 12 * frames_ + 200 * levelLoads_ + 500 * countLines(endsWith, kSheetFailure);
  }
  int64_t levelLoads() const { return levelLoads_; }
  int64_t menuEntries() const { return menuEntries_; }
  bool sawMap() const { return sawMap_; }

 private:
  bool begun_ = false;
  int64_t frames_ = 0;
  int64_t levelLoads_ = 0;
  int64_t menuEntries_ = 0;
  bool sawMap_ = false;
};

class MissingContentTest : public testing::Test {
 protected:
  void TearDown() override { session_.end(); }

  // A copy of the game's own content in the scratch folder.
  void copyAssets() const {
    fs::copy(fs::path(MARUK_SOURCE_DIR) / "assets", dir_.path(), fs::copy_options::recursive);
  }

  // The menu over the demo, play with every key the player uses, a pause, back to the menu and
  // play once more: about two minutes of game time. The game must be where the keys take it.
  void playThrough() {
    session_.begin();
    session_.runFor(15.0);
    EXPECT_EQ(game.gameState, kGameDemo);
    EXPECT_EQ(game.menuState, kMenuTitle);
    session_.press(kScanDown);
    session_.press(kScanUp);
    EXPECT_EQ(game.menuSelection, 1);
    session_.press(kScanEnter);
    EXPECT_EQ(game.gameState, kGamePlay);
    EXPECT_EQ(game.menuState, kMenuNone);
    session_.fly(60.0);
    session_.press(kScanP);
    EXPECT_EQ(game.paused, -1);
    session_.runFor(2.0);
    session_.press(kScanP);
    EXPECT_EQ(game.paused, 0);
    session_.fly(16.0);
    session_.press(kScanEsc);
    EXPECT_EQ(game.gameState, kGameDemo);
    EXPECT_EQ(game.menuState, kMenuTitle);
    session_.runFor(8.0);
    session_.press(kScanEnter);
    EXPECT_EQ(game.gameState, kGamePlay);
    session_.fly(20.0);
    EXPECT_EQ(game.quitRequested, 0);
    EXPECT_EQ(game.restartRequested, 0);
    session_.end();
    EXPECT_EQ(scriptSleptMs(), session_.expectedSleepMs());
  }

  // Every line is a message about a missing file, and the game waited after each sound one.
  static void expectOnlyFileMessages() {
    for (const std::string& line : scriptLines()) {
      EXPECT_TRUE(isSheetLine(line) || isSoundLine(line) || isMapOrPathLine(line)) << line;
    }
    EXPECT_EQ(scriptWaitKeyCount(),
              std::count_if(scriptLines().begin(), scriptLines().end(), isSoundLine));
  }

  TempDir dir_;
  Session session_;
};

TEST_F(MissingContentTest, AnEmptyFolderReportsEveryFileTheGameAsksFor) {
  playThrough();
  expectOnlyFileMessages();
  const std::vector<std::string> own = gameOwnLines();
  EXPECT_EQ(distinctLines(), std::set<std::string>(own.begin(), own.end()));
  ASSERT_GE(session_.levelLoads(), 4);
  ASSERT_GE(session_.menuEntries(), 2);
  // A failed load keeps nothing, so every later load of the name reports it again.
  for (const std::string& line : kLevelOnlyLines) {
    EXPECT_EQ(countLines(startsWith, line), session_.levelLoads()) << line;
  }
  EXPECT_EQ(countLines(startsWith, musicLine("track04_iter3")), session_.menuEntries());
  EXPECT_EQ(scriptLines().front(), sheetLine("menu_iter2"));
  EXPECT_FALSE(session_.sawMap());
}

TEST_F(MissingContentTest, WithoutASoundDeviceTheGameSaysWhyOnceAndRunsSilently) {
  scriptAudioFailOpens("no audio device here");
  playThrough();
  ASSERT_GE(scriptLines().size(), 2u);
  EXPECT_EQ(scriptLines()[0], "error: fbs_Init() !");
  EXPECT_EQ(scriptLines()[1], "no audio device here");
  EXPECT_EQ(countLines(startsWith, "error: fbs_Init() !"), 1);
  // A silent sound manager loads nothing and so reports no sound file.
  for (size_t i = 2; i < scriptLines().size(); ++i) EXPECT_TRUE(isSheetLine(scriptLines()[i]));
  EXPECT_EQ(scriptWaitKeyCount(), 1);
}

struct Removal {
  const char* path;  // a folder or file of the assets
  bool (*isReport)(const std::string& line);
  std::vector<std::string> required;  // lines that must be among the reports
  bool mapLoads;
};

std::vector<std::string> ownLinesWhere(bool (*kind)(const std::string&)) {
  std::vector<std::string> lines;
  for (const std::string& line : gameOwnLines()) {
    if (kind(line)) lines.push_back(line);
  }
  return lines;
}

bool noLine(const std::string&) {
  return false;
}

void PrintTo(const Removal& removal, std::ostream* out) {
  *out << removal.path << " removed";
}

class RemovalTest : public MissingContentTest, public testing::WithParamInterface<Removal> {};

TEST_P(RemovalTest, OnlyWhatIsMissingIsReported) {
  copyAssets();
  fs::remove_all(dir_.path() / GetParam().path);
  playThrough();
  expectOnlyFileMessages();
  for (const std::string& line : scriptLines()) EXPECT_TRUE(GetParam().isReport(line)) << line;
  const std::set<std::string> reported = distinctLines();
  for (const std::string& line : GetParam().required) EXPECT_EQ(reported.count(line), 1u) << line;
  EXPECT_EQ(session_.sawMap(), GetParam().mapLoads);
}

INSTANTIATE_TEST_SUITE_P(
    EachInTurn, RemovalTest,
    testing::Values(Removal{"Graphics", isSheetLine, ownLinesWhere(isSheetLine), true},
                    Removal{"Sound", isSoundLine, ownLinesWhere(isSoundLine), true},
                    Removal{"Data", noLine, {}, true}, Removal{"Path", noLine, {}, true},
                    Removal{kMapFile, noLine, {}, false}),
    [](const testing::TestParamInfo<Removal>& info) {
      std::string name = info.param.path;
      name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }),
                 name.end());
      return name;
    });

TEST_F(MissingContentTest, EveryFileCutInHalf) {
  copyAssets();
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    if (entry.is_regular_file()) fs::resize_file(entry.path(), entry.file_size() / 2);
  }
  playThrough();
  expectOnlyFileMessages();
  // The map's settings of the director are in its second half.
  EXPECT_EQ(distinctLines().count(std::string(kMapFile) + ": no value for ai.difficulty:"), 1u);
  EXPECT_FALSE(session_.sawMap());
}

}  // namespace
