#include "rehearsal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "check_data.h"
#include "game_folder.h"

namespace {

std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The fixture holds the data, paths and map, but none of the sheets, effects and tracks that the
// game's own code asks for by name: the trial run finds them, and nothing twice.
TEST(Rehearsal, ReportsWhatTheGameAsksForAndDoesNotFindOnce) {
  GameFolder folder;
  // The level loads this effect by name too; the weapon row reports it first.
  folder.write("Data/prototypes_weapon.txt",
               replacedOnce(kFolderWeapons, "player_iter0\tbullet_iter0\tshot",
                            "player_iter0\tbullet_iter0\tlaser1_iter1"));
  CCheck check;
  openSession(-1);
  checkDataFiles(check);
  closeSession();
  rehearseGame(check);

  std::vector<std::string> lines;
  for (const CFinding& finding : sortedFindings(check.report)) {
    lines.push_back(formatFinding(finding));
  }
  auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(
      has("Data/prototypes_weapon.txt:2: error: firingsound \"laser1_iter1\" does not "
          "load: no usable Sound/laser1_iter1.wav"));
  for (const char* file : {"Graphics/menu_iter2.bmp", "Graphics/player_iter0.bmp",
                           "Sound/track04_iter3.mp3", "Sound/explode1_iter1.wav"}) {
    EXPECT_TRUE(has(std::string(file) +
                    ": error: the game asks for this file by name, and it does not load"))
        << file;
  }
  const auto mentions = [&lines](const std::string& text) {
    return std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(mentions("Sound/laser1_iter1.wav"), 1);
  // The game lived through its demo.
  EXPECT_EQ(mentions("(game)"), 0);
}

}  // namespace
