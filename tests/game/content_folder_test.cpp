// Where the game finds its content: the working folder first, then the installed data folder
// beside the executable, then (for a build tree only) the source's assets/.
#include "game/content_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One file at the top level and a single file in each of four folders, so leaving out an entry
// also leaves out its whole folder.
const std::vector<std::string> kContent = {"test_map_save_iter3_1.txt", "Graphics/a.bmp",
                                           "Sound/a.wav", "Data/a.txt", "Path/a.path"};

void writeContent(const TempDir& dir, const std::string& folder) {
  for (const std::string& file : kContent) dir.write(folder + "/" + file, "x");
}

// The answer is -1 for a complete folder and 0 otherwise, and an empty or absent path must give 0
// rather than an error.
TEST(HoldsContent, NeedsTheMapFileAndAllFourFolders) {
  TempDir dir;
  writeContent(dir, "whole");
  EXPECT_EQ(holdsContent((dir.path() / "whole").string()), -1);
  EXPECT_EQ(holdsContent(""), 0);
  EXPECT_EQ(holdsContent((dir.path() / "absent").string()), 0);
  for (const std::string& left : kContent) {
    // Gives every round its own folder, so files from one round cannot complete another:
    // "Graphics/a.bmp" becomes "without_Graphics_a.bmp", and the map file, whose parent path is
    // empty, becomes "without__test_map_save_iter3_1.txt".
    const std::string folder = "without_" + fs::path(left).parent_path().string() + "_" +
                               fs::path(left).filename().string();
    for (const std::string& file : kContent) {
      if (file != left) dir.write(folder + "/" + file, "x");
    }
    EXPECT_EQ(holdsContent((dir.path() / folder).string()), 0) << "without " << left;
  }
  // The names must be what the game opens: a file for the map, folders for the rest.
  for (const char* name : {"test_map_save_iter3_1.txt", "Graphics", "Sound", "Data", "Path"}) {
    const std::string folder = std::string("wrong_kind_") + name;
    writeContent(dir, folder);
    const fs::path swapped = dir.path() / folder / name;
    // The entry may be a folder with a file in it, which a plain remove would refuse; it has to be
    // gone before the other kind can take its name.
    fs::remove_all(swapped);
    // Of the five names only the map's has an extension, so it turns into a directory while the
    // four folder names turn into plain files.
    if (fs::path(name).has_extension()) {
      fs::create_directory(swapped);
    } else {
      dir.write(folder + "/" + name, "x");
    }
    EXPECT_EQ(holdsContent((dir.path() / folder).string()), 0) << name;
  }
}

// Starts with no content anywhere. Each test fills the folders it wants found, then calls find()
// or enterContentFolder() with places_, changing places_.program to play a moved, built or unknown
// executable.
class FindContent : public testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path().string();
    fs::create_directories(dir_.path() / "start");
    fs::create_directories(dir_.path() / "prefix/bin");
    fs::create_directories(dir_.path() / "build");
    places_.working = root_ + "/start";
    places_.program = root_ + "/prefix/bin";
    // Relative to the program folder: "<root>/prefix/bin" with "../share/maruk" must come out as
    // "<root>/prefix/share/maruk", with the dots resolved, since the tests compare plain strings.
    places_.installed = "../share/maruk";
    places_.buildTree = root_ + "/build";
    places_.sourceAssets = root_ + "/source/assets";
  }
  // looked_ receives the folders tried, in order. A second call replaces the list instead of
  // adding to it, which the size check after two calls relies on.
  std::string find() { return findContentFolder(places_, looked_); }

  TempDir dir_;
  std::string root_;
  CContentPlaces places_;
  std::vector<std::string> looked_;
};

TEST_F(FindContent, TheWorkingFolderComesFirst) {
  writeContent(dir_, "start");
  writeContent(dir_, "prefix/share/maruk");
  EXPECT_EQ(find(), root_ + "/start");
  // The search stops at the first hit, so the installed folder, though complete, is not listed.
  EXPECT_EQ(looked_, std::vector<std::string>{root_ + "/start"});
}

TEST_F(FindContent, ElseTheDataFolderInstalledBesideTheExecutable) {
  writeContent(dir_, "prefix/share/maruk");
  // Filled as well, to show that the installed folder wins and the source folder is not even
  // tried.
  writeContent(dir_, "source/assets");
  EXPECT_EQ(find(), root_ + "/prefix/share/maruk");
  EXPECT_EQ(looked_, (std::vector<std::string>{root_ + "/start", root_ + "/prefix/share/maruk"}));
}

TEST_F(FindContent, AMovedPrefixIsFoundWhereItNowIs) {
  writeContent(dir_, "prefix/share/maruk");
  fs::rename(dir_.path() / "prefix", dir_.path() / "moved");
  places_.program = root_ + "/moved/bin";
  EXPECT_EQ(find(), root_ + "/moved/share/maruk");
}

TEST_F(FindContent, TheSourceAssetsOnlyForTheBuildTree) {
  writeContent(dir_, "source/assets");
  EXPECT_EQ(find(), "") << "an installed game never falls back on a source tree";
  EXPECT_EQ(looked_, (std::vector<std::string>{root_ + "/start", root_ + "/prefix/share/maruk"}));

  // As text this differs from places_.buildTree, so a plain string comparison would miss the match
  // and leave the list at two folders instead of three.
  places_.program = root_ + "/build/.";  // however the system spells the same folder
  EXPECT_EQ(find(), root_ + "/source/assets");
  EXPECT_EQ(looked_.size(), 3u);
}

TEST_F(FindContent, WithoutTheExecutableFolderOnlyTheWorkingFolder) {
  writeContent(dir_, "prefix/share/maruk");
  // With no program folder the relative installed path has no base; it must be dropped, not
  // resolved against the working folder.
  places_.program.clear();
  EXPECT_EQ(find(), "");
  EXPECT_EQ(looked_, std::vector<std::string>{root_ + "/start"});
}

TEST_F(FindContent, EnteringChangesIntoTheFolderFound) {
  writeContent(dir_, "prefix/share/maruk");
  testing::internal::CaptureStderr();
  EXPECT_EQ(enterContentFolder(places_), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Compares the folders themselves, not their spelling, so a link within the temporary path does
  // not matter.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_.path() / "prefix/share/maruk"));
}

TEST_F(FindContent, NoContentIsOneLineNamingEveryFolderTried) {
  const fs::path before = fs::current_path();
  // Running from the build folder brings in all three candidates; the installed one now resolves
  // to "<root>/share/maruk", from "<root>/build/../share/maruk".
  places_.program = root_ + "/build";
  testing::internal::CaptureStderr();
  EXPECT_EQ(enterContentFolder(places_), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fs::current_path(), before);
  ASSERT_FALSE(said.empty());
  // The first line break is also the last character, so the message is exactly one line.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  for (const std::string& folder :
       {root_ + "/start", root_ + "/share/maruk", root_ + "/source/assets"}) {
    EXPECT_NE(said.find(folder), std::string::npos) << folder << " missing from: " << said;
  }
}

TEST(PartialFolder, APartOfAGameIsNamedWithTheContentUsedAndTheModCommand) {
  TempDir dir;
  writeContent(dir, "whole");
  dir.write("half/Data/prototypes_weapon.txt", "x");
  dir.write("half/Path/a.path", "x");
  dir.write("map/test_map_save_iter3_1.txt", "x");
  dir.write("none/notes.txt", "x");
  const std::string root = dir.path().string();
  struct Case {
    std::string working;
    std::vector<std::string> mods;
    std::string line;
  };
  // Only printed in the line; the test does not create this folder.
  const std::string used = "/usr/share/games/maruk";
  // The parts found are listed in brackets, folders with a slash and the map file without. A
  // folder already among the mods gives no line, even when the mod is spelled with a trailing
  // slash, and neither does a complete folder, one with no game parts or an absent one.
  const std::vector<Case> cases = {
      {root + "/half",
       {},
       "maruk: this folder holds only part of a game (Data/, Path/): playing the game in "
       "/usr/share/games/maruk; to play this folder over it as a mod: maruk --mod ."},
      {root + "/map",
       {root + "/half"},
       "maruk: this folder holds only part of a game (test_map_save_iter3_1.txt): playing the "
       "game in /usr/share/games/maruk; to play this folder over it as a mod: maruk --mod ."},
      {root + "/half", {root + "/map", root + "/half/"}, ""},  // already a mod
      {root + "/whole", {}, ""},
      {root + "/none", {}, ""},
      {root + "/absent", {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(partialFolderLine(c.working, used, c.mods), c.line) << c.working;
  }
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
  const std::string folder = programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  // Holds only while the test program itself is named maruk_tests.
  EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "maruk_tests")) << folder;
}

}  // namespace
