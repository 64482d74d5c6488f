// Mod folders over the game's files: the last mod that holds a name wins, a name a mod holds
// in any form is the mod's, and no name reaches outside a mod.
#include "base/content_mods.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "support/temp_dir.h"

namespace {

// Lays out a game folder and two mods side by side. a.txt is in the game and in one, b.txt in all
// three, c.txt in the game alone and d.txt in two alone, so the text read back tells which folder
// answered.
class ContentMods : public testing::Test {
 protected:
  void SetUp() override {
    dir_.write("game/Data/a.txt", "game a");
    dir_.write("game/Data/b.txt", "game b");
    dir_.write("game/Data/c.txt", "game c");
    dir_.write("one/Data/a.txt", "one a");
    dir_.write("one/Data/b.txt", "one b");
    dir_.write("two/Data/b.txt", "two b");
    dir_.write("two/Data/d.txt", "two d");
    const std::string root = dir_.path().string();
    mods_ = {root + "/one", root + "/two"};
    // Relative names are looked up from the working directory, which makes game/ the game's own
    // folder. The "../one/" given to modFolder below depends on it too.
    std::filesystem::current_path(dir_.path() / "game");
  }
  // The list of mods outlives the fixture; left set, it would redirect the reads of later tests.
  void TearDown() override { setContentMods({}); }

  // Turns every failed read into the one text "(refused)", so a table can expect a refusal like
  // any other content. The cap of 1 MB is far above the files written here.
  static std::string read(const std::string& name) {
    std::string bytes;
    const CFileReadError error = readRegularFile(name, 1 << 20, bytes);
    return error == kReadDone ? bytes : "(refused)";
  }

  TempDir dir_;
  std::vector<std::string> mods_;
};

TEST_F(ContentMods, TheLastModHoldingANameWinsAndTheGameGivesTheRest) {
  struct Case {
    const char* name;
    const char* withoutMods;
    const char* withOne;
    const char* withBoth;
  };
  const std::vector<Case> cases = {
      {"Data/a.txt", "game a", "one a", "one a"},
      {"Data/b.txt", "game b", "one b", "two b"},
      {"Data/c.txt", "game c", "game c", "game c"},
      {"Data/d.txt", "(refused)", "(refused)", "two d"},
  };
  // The mods are set anew for each name, which also shows that a new list replaces the last one
  // instead of adding to it.
  for (const Case& c : cases) {
    setContentMods({});
    EXPECT_EQ(read(c.name), c.withoutMods) << c.name;
    setContentMods({mods_[0]});
    EXPECT_EQ(read(c.name), c.withOne) << c.name;
    setContentMods(mods_);
    EXPECT_EQ(read(c.name), c.withBoth) << c.name;
  }
  // The order given is the order laid: here the first mod lies over the second.
  setContentMods({mods_[1], mods_[0]});
  EXPECT_EQ(read("Data/b.txt"), "one b");
}

TEST_F(ContentMods, ANameAModHoldsAsAnythingButAFileIsRefusedNotTakenFromTheGame) {
  // Mod two lies on top and now holds a.txt as a fifo and c.txt as a folder. Falling through to
  // the next holder would read "one a" and "game c", both regular files.
  ASSERT_EQ(mkfifo((mods_[1] + "/Data/a.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((mods_[1] + "/Data/c.txt").c_str(), 0700), 0);
  setContentMods(mods_);
  EXPECT_EQ(read("Data/a.txt"), "(refused)");
  EXPECT_EQ(read("Data/c.txt"), "(refused)");
  // The refusal is for the single name: a regular file in the same mod is still served.
  EXPECT_EQ(read("Data/b.txt"), "two b");
}

TEST_F(ContentMods, NoNameReachesOutsideAMod) {
  // Beside the mod, not in it: a lookup of "../" inside the mod would find these.
  dir_.write("mods/three/Data/a.txt", "three a");
  dir_.write("mods/outside.txt", "outside");
  dir_.write("mods/Data/a.txt", "beside a");
  const std::string three = (dir_.path() / "mods/three").string();
  setContentMods({three});
  for (const char* name :
       {"../outside.txt", "Data/../../outside.txt", "../Data/a.txt", "Data/../Data/a.txt", ""}) {
    // A name handed back unchanged has not been led into the mod. That holds for each name with a
    // ".." part, even "Data/../Data/a.txt", which would end up inside the mod again.
    EXPECT_EQ(contentPath(name), name) << name;
  }
  EXPECT_EQ(read("../outside.txt"), "(refused)");
  EXPECT_EQ(read("Data/../../outside.txt"), "(refused)");
  // Read from the game although the mod holds this file, because the name is not looked up in the
  // mod; the plain spelling below gets the mod's copy.
  EXPECT_EQ(read("Data/../Data/a.txt"), "game a");
  EXPECT_EQ(read("Data/a.txt"), "three a");
  const std::string absolute = (dir_.path() / "game/Data/a.txt").string();
  // An absolute path is kept as it is, even though mod three holds a Data/a.txt.
  EXPECT_EQ(contentPath(absolute), absolute);
}

// b.txt lies in three folders and is listed once. d.txt, held by mod two alone, joins the list and
// leaves it with the mods. The names are expected in sorted order, and a folder found nowhere
// gives an empty list.
TEST_F(ContentMods, AFolderListsTheGamesNamesAndEveryModsOnce) {
  setContentMods(mods_);
  EXPECT_EQ(contentFolderNames("Data"),
            (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
  setContentMods({});
  EXPECT_EQ(contentFolderNames("Data"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_TRUE(contentFolderNames("Nothing").empty());
}

// Each step changes what a mod holds, or not; the fingerprint follows exactly the changes.
TEST_F(ContentMods, TheFingerprintChangesWithEverySaveInAModAndNothingElse) {
  // Zero is the stamp without mods; with mods laid it must differ from zero, as checked before the
  // steps.
  EXPECT_EQ(contentModsStamp(), 0u) << "no mods";
  setContentMods(mods_);
  namespace fs = std::filesystem;
  const fs::path one = mods_[0];
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  // The order matters: the steps act on the same folders, and the last one removes the file that
  // an earlier one added.
  const std::vector<Step> steps = {
      {"nothing", [] {}, false},
      {"a read", [] { read("Data/b.txt"); }, false},
      {"the game's own file saved", [this] { dir_.write("game/Data/c.txt", "game c2"); }, false},
      {"a new time of change",
       [&] {
         // The bytes stay the same and only the time moves, so a stamp made from names and
         // contents alone would miss this step.
         fs::last_write_time(one / "Data/a.txt",
                             fs::last_write_time(one / "Data/a.txt") + std::chrono::seconds(5));
       },
       true},
      {"a file added in a new folder", [this] { dir_.write("two/Path/p.path", "node"); }, true},
      {"a file renamed", [&] { fs::rename(one / "Data/b.txt", one / "Data/e.txt"); }, true},
      {"a file removed", [this] { dir_.remove("two/Path/p.path"); }, true},
  };
  uint64_t last = contentModsStamp();
  EXPECT_NE(last, 0u);
  for (const Step& step : steps) {
    step.act();
    const uint64_t now = contentModsStamp();
    EXPECT_EQ(now != last, step.changes) << step.what;
    // Each step is compared with the state just before it, not with the first stamp.
    last = now;
  }
}

// The working directory is game/, so "../one/" leads to the mod beside it. The result is absolute,
// without the closing slash and with ".." resolved, and so equals the path the fixture built.
// Empty text, a regular file and a missing folder all give an empty string.
TEST_F(ContentMods, AModIsAFolderMadeAbsolute) {
  EXPECT_EQ(modFolder("../one/"), mods_[0]);
  EXPECT_EQ(modFolder(mods_[1] + "/Data/.."), mods_[1]);
  for (const std::string& bad :
       {std::string(""), std::string("Data/a.txt"), std::string("../nowhere")}) {
    EXPECT_EQ(modFolder(bad), "") << bad;
  }
}

}  // namespace
