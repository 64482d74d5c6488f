/*
 * Runs the content checks on a small game folder and compares the printed findings word for word.
 * One test shows that the unchanged folder gives no findings; the others then change, replace or
 * remove files and expect just the findings that follow from that. A helper edits a text,
 * GameFolder sets up the files and findings() checks them and formats the result. The expected
 * texts therefore pin down the wording, the line numbers and the order of the findings, and a
 * change to any of these in the checker has to be made here as well.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "checker.h"
#include "game_folder.h"

namespace {

// The texts that the breakage cases start from, keyed by path. A case looks its file up here,
// edits the text and writes it over the file in the folder, so these have to be the contents that
// GameFolder itself puts there; otherwise a case would change more than its one edit. A new case
// for a file that is not listed needs an entry first.
const std::map<std::string, std::string> kFolderFiles = {
    {"Data/prototypes_weapon.txt", kFolderWeapons},
    {"Data/prototypes_enemy.txt", kFolderEnemies},
    {"Data/prototypes_attack_word.txt", kFolderWords},
    {"Path/dive.path", kFolderDive},
    {"test_map_save_iter3_1.txt", kFolderMap},
};

// The data, paths and map of the working folder checked as maruk-check checks them, the trial
// run of the game aside; each finding as maruk-check prints it.
std::vector<std::string> findings() {
  // Each call starts with an empty report, so findings do not pile up from one case to the next.
  CCheck check;
  // The weapon file is loaded before the enemy file, and that order shows in the results: a sheet
  // used by both keeps the frames the weapon asked for.
  checkContentFiles(check);
  std::vector<std::string> lines;
  // The checks find a cause and its effects in several files, so the report is sorted before it is
  // compared. The expected lists go by file name, then by line, with findings on a whole file
  // ahead of those on a line. A consequence can thus stand before its cause: the attack word file
  // comes before the enemy file.
  for (const CFinding& finding : sortedFindings(check.report)) {
    // A finding on a line reads "file:line: severity: message"; one on a whole file leaves the
    // line number out.
    lines.push_back(formatFinding(finding));
  }
  return lines;
}

std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A from that no longer occurs means that the folder's text changed under the case. It is
  // reported as a failure of the test, since the unedited text would otherwise be checked as if it
  // were broken. EXPECT is used because ASSERT needs a function that returns void.
  EXPECT_NE(at, std::string::npos) << from;
  // Without this return, at + from.size() would wrap round to from.size() - 1, and the text would
  // be joined from the wrong parts.
  if (at == std::string::npos) return text;
  // The three parts are the text before the match, the new text and what follows the match: " 11"
  // replaced by " 11.5" turns the map's width into 11.5 and leaves the lines around it alone.
  return text.substr(0, at) + to + text.substr(at + from.size());
}

TEST(Checks, TheFixtureIsClean) {
  GameFolder folder;
  // The other tests rest on this one: while the unchanged folder gives an empty list, whatever a
  // case reports comes from its own edit.
  EXPECT_EQ(findings(), std::vector<std::string>{});
}

TEST(Checks, EachBreakageIsReportedWithItsConsequences) {
  using Lines = std::vector<std::string>;
  // The numbers in the map cases follow from a grid of 11 x 2 = 22 cells. A first row of 10 gives
  // 21 numbers, which leaves the last cell unset; a width of 11.5 rounds to 12 and asks for 24,
  // which leaves two. Tile 9 is frame (1, 2) because the tileset has 4 frames in a row: 9 = 2 * 4
  // + 1. At 64 x 32 pixels it has two rows, so tiles 0 to 7 exist, and the 8 on the same line is
  // the "1 more".
  const struct {
    // Must be a key of kFolderFiles.
    const char* file;
    const char* from;  // replaced once by to; an empty from replaces the whole file
    const char* to;
    // An empty list says that the edit is allowed: keys may be written as ARMOR, a path may be
    // named DIVE, and a comment may follow a number, as in "y=120 // low". The same comment after
    // "fire=true" is an error, because the space before it stays in the value and "true " is not
    // "true". Some lists show a fault that crosses files: when the weapon file loads "enemies" as
    // an icon in 16 x 16 frames, both enemy rows get that sheet instead of one in 32 x 32 frames.
    Lines expected;
  } cases[] = {
      // Data files.
      {"Data/prototypes_enemy.txt",
       "\tdrone\t2\t1\tgun\t16\t16",
       "\tdrone\t2\t1\tgun\t16 16",
       {"Data/prototypes_attack_word.txt:3: error: enemyprototypename \"drone\" is no enemy "
        "prototype: the wave sends no enemies",
        "Data/prototypes_enemy.txt:3: error: has 14 fields where the header has 15: the game "
        "drops the row (fields are separated by TABs, and this row has spaces where TABs "
        "belong)"}},
      // One field short for another reason: no word of spaces.
      {"Data/prototypes_enemy.txt",
       "\tdrone\t2\t1\tgun\t16\t16",
       "\tdrone\t2\t1\tgun\t16",
       {"Data/prototypes_attack_word.txt:3: error: enemyprototypename \"drone\" is no enemy "
        "prototype: the wave sends no enemies",
        "Data/prototypes_enemy.txt:3: error: has 14 fields where the header has 15: the game "
        "drops the row"}},
      {"Data/prototypes_enemy.txt",
       "\tdrone\t2\t1\tgun\t16\t16\t8\t8\tenemies\t1\t0\t90\t200\t50",
       "\tdrone\t2\t1\tgun\t16\t16\t8\t8\tenemies\t1\t0\t90\t200\t50\t",
       {"Data/prototypes_attack_word.txt:3: error: enemyprototypename \"drone\" is no enemy "
        "prototype: the wave sends no enemies",
        "Data/prototypes_enemy.txt:3: error: has 16 fields where the header has 15: the game "
        "drops the row (it ends in a TAB)"}},
      // TABs turned into spaces by an editor: the row reads right, but is one field.
      {"Data/prototypes_enemy.txt",
       "x\tdrone\t2\t1\tgun\t16\t16\t8\t8\tenemies\t1\t0\t90\t200\t50",
       "x drone 2  1 gun 16 16 8 8 enemies 1 0 90 200 50",
       {"Data/prototypes_attack_word.txt:3: error: enemyprototypename \"drone\" is no enemy "
        "prototype: the wave sends no enemies",
        "Data/prototypes_enemy.txt:3: error: has 1 fields where the header has 15: the game "
        "drops the row (fields are separated by TABs, and this row has spaces where TABs "
        "belong)"}},
      {"Data/prototypes_enemy.txt",
       "max_velocity",
       "max_speed",
       {"Data/prototypes_enemy.txt:1: warning: key \"max_speed\" (column 13) is not one the game "
        "reads for enemies: the column is ignored",
        "Data/prototypes_enemy.txt:2: error: max_velocity 0: the enemy cannot fly its path and "
        "never leaves",
        "Data/prototypes_enemy.txt:3: error: max_velocity 0: the enemy cannot fly its path and "
        "never leaves"}},
      {"Data/prototypes_enemy.txt", "armor", "ARMOR", {}},
      {"Data/prototypes_enemy.txt",
       "\tpoints",
       "\tarmor",
       {"Data/prototypes_enemy.txt:1: warning: key \"armor\" (column 15) repeats column 3: the "
        "later column's value wins"}},
      {"Data/prototypes_enemy.txt",
       "iter0\t3\t1\tgun",
       "iter0\t3\t1\tgun2",
       {"Data/prototypes_enemy.txt:2: error: weapon \"gun2\" is no weapon prototype: the enemy "
        "never fires"}},
      {"Data/prototypes_enemy.txt",
       "\tenemies\t1\t0",
       "\tenemy\t1\t0",
       {"Data/prototypes_enemy.txt:3: error: spritesheet \"enemy\" does not load: no usable "
        "Graphics/enemy.bmp"}},
      {"Data/prototypes_enemy.txt",
       "\tenemies\t1\t0",
       "\tenemies\t5\t0",
       {"Data/prototypes_enemy.txt:3: warning: cell (5, 0) lies outside its sheet of 2 x 2 "
        "cells: the enemy is drawn blank or cut"}},
      {"Data/prototypes_enemy.txt",
       "\t110\t",
       "\t110px\t",
       {"Data/prototypes_enemy.txt:2: warning: max_velocity \"110px\" reads as 110: \"px\" is "
        "ignored"}},
      {"Data/prototypes_enemy.txt",
       "x\tdrone",
       "X\tdrone",
       {"Data/prototypes_attack_word.txt:3: error: enemyprototypename \"drone\" is no enemy "
        "prototype: the wave sends no enemies",
        "Data/prototypes_enemy.txt:3: warning: starts with \"X\": only a lower-case x switches a "
        "row on, so the game skips it"}},
      {"Data/prototypes_enemy.txt",
       "x\tdrone",
       "x\titer0",
       {"Data/prototypes_attack_word.txt:3: error: enemyprototypename \"drone\" is no enemy "
        "prototype: the wave sends no enemies",
        "Data/prototypes_enemy.txt:3: warning: name \"iter0\" is used on line 2 already: lookups "
        "find that row, never this one"}},
      {"Data/prototypes_weapon.txt",
       "\tenemy_iter0",
       "\tEnemy_iter0",
       {"Data/prototypes_weapon.txt:4: error: bullet \"Enemy_iter0\" is no bullet kind of the "
        "game: the weapon never fires"}},
      {"Data/prototypes_weapon.txt",
       "player_iter0\tbullet_iter0\tshot",
       "player_iter0\tbullet_iter0\tshoot",
       {"Data/prototypes_weapon.txt:2: error: firingsound \"shoot\" does not load: no usable "
        "Sound/shoot.wav"}},
      {"Data/prototypes_weapon.txt",
       "bullet_iter0\tshot\t0.2",
       "bullet_iter0\t\t0.2",
       {"Data/prototypes_weapon.txt:3: warning: no firingsound: its shots are silent"}},
      {"Data/prototypes_weapon.txt",
       "player_iter0\tbullet_iter0",
       "player_iter0\tenemies",
       {"Data/prototypes_enemy.txt:2: warning: spritesheet \"enemies\" is cut in 16 x 16 frames, "
        "as it was first loaded (Data/prototypes_weapon.txt:2), not in the 32 x 32 frames meant "
        "here",
        "Data/prototypes_enemy.txt:3: warning: spritesheet \"enemies\" is cut in 16 x 16 frames, "
        "as it was first loaded (Data/prototypes_weapon.txt:2), not in the 32 x 32 frames meant "
        "here"}},
      {"Data/prototypes_weapon.txt",
       "x\toption_iter2",
       "x\toption_iter3",
       {"Data/prototypes_weapon.txt: error: no weapon named \"option_iter2\": the option pods "
        "cannot fire"}},
      {"Data/prototypes_weapon.txt",
       "x\tname\ticon\tfiringsound\treloadtime",
       "reloadtime\tname\ticon\tfiringsound\treload",
       {"Data/prototypes_weapon.txt:1: warning: key \"reload\" (column 5) is not one the game "
        "reads for weapons: the column is ignored",
        "Data/prototypes_weapon.txt:1: warning: the first column is the switch column, so key "
        "\"reloadtime\" gets every row's \"x\""}},
      {"Data/prototypes_attack_word.txt",
       "\titer0\tdive",
       "\tIter0\tdive",
       {"Data/prototypes_attack_word.txt:2: error: enemyprototypename \"Iter0\" is no enemy "
        "prototype: the wave sends no enemies"}},
      {"Data/prototypes_attack_word.txt",
       "\titer0\tdive",
       "\titer0\tdives",
       {"Data/prototypes_attack_word.txt:2: error: pathname \"dives\" does not load: no "
        "Path/dives.path"}},
      {"Data/prototypes_attack_word.txt", "\titer0\tdive", "\titer0\tDIVE", {}},
      {"Data/prototypes_attack_word.txt",
       "\t5\t0.4",
       "\t0\t0.4",
       {"Data/prototypes_attack_word.txt:2: warning: numenemies 0: the wave sends nothing and "
        "its attack never ends"}},
      {"Data/prototypes_attack_word.txt",
       "x\tname\t",
       "x\tnames\t",
       {"Data/prototypes_attack_word.txt:1: warning: key \"names\" (column 2) is not one the game "
        "reads for attack words: the column is ignored",
        "Data/prototypes_attack_word.txt:1: warning: no \"name\" column: no lookup can find a row",
        "test_map_save_iter3_1.txt:20: error: attack word \"wave\" does not exist: turns that "
        "draw it launch nothing"}},
      // Paths.
      {"Path/dive.path",
       "\tx=88\n\ty=-20",
       "    x=88\n\ty=-20",
       {"Path/dive.path:4: warning: indented with spaces, not a TAB: the reader ignores the "
        "attribute"}},
      {"Path/dive.path",
       "\tfire=true",
       "\tfire=true // shoot",
       {"Path/dive.path:10: error: the space before \"//\" stays in the value: fire \"true \" is "
        "not \"true\", so the node does not fire"}},
      {"Path/dive.path",
       "// dive: down, round twice, away\nnode",
       "\xEF\xBB\xBFnode",
       {"Path/dive.path:1: warning: starts with a byte-order mark, which the path reader does "
        "not skip: it reads the first line as text",
        "Path/dive.path:2: warning: attribute before the first node line: the reader ignores it",
        "Path/dive.path:3: warning: attribute before the first node line: the reader ignores it",
        "Path/dive.path:4: warning: attribute before the first node line: the reader ignores it",
        "Path/dive.path:5: warning: the flight starts at (88, 120) inside the playfield: enemies "
        "appear out of nowhere"}},
      {"Path/dive.path", "\ty=120", "\ty=120 // low", {}},
      // Values are quoted as written, though the reader lower-cases them.
      {"Path/dive.path",
       "\tx=40",
       "\tx=4O",
       {"Path/dive.path:13: warning: x \"4O\" reads as 4: \"O\" is ignored"}},
      {"Path/dive.path",
       "\tfire=true",
       "\tfire=Yes",
       {"Path/dive.path:10: warning: fire \"Yes\" is not \"true\": the node does not fire"}},
      {"Path/dive.path",
       "\tfire=true",
       "\tfire=True // shoot",
       {"Path/dive.path:10: error: the space before \"//\" stays in the value: fire \"True \" is "
        "not \"True\", so the node does not fire"}},
      {"Path/dive.path",
       "\tfire=true",
       "\tfire=yes",
       {"Path/dive.path:10: warning: fire \"yes\" is not \"true\": the node does not fire"}},
      {"Path/dive.path",
       "\tfire=true",
       "\tfiring=true",
       {"Path/dive.path:10: warning: key \"firing\" is not one the reader knows: it is ignored"}},
      {"Path/dive.path",
       "\tfire=true",
       "\tfire true",
       {"Path/dive.path:10: warning: a TAB line without \"=\": the reader ignores it"}},
      {"Path/dive.path",
       "\tx=40",
       "\tx=40\n\tx=44",
       {"Path/dive.path:14: warning: \"x\" again: this value replaces the one of line 13"}},
      {"Path/dive.path",
       "// dive",
       "\tx=5\n// dive",
       {"Path/dive.path:1: warning: attribute before the first node line: the reader ignores it"}},
      {"Path/dive.path",
       "\ty=280",
       "\ty=200",
       {"Path/dive.path:18: warning: the flight ends here, at (88, 200) inside the playfield: "
        "enemies vanish in view"}},
      {"Path/dive.path",
       "\taltnext=2",
       "\taltnext=9",
       {"Path/dive.path:11: warning: the flight ends here, at (40, 160) inside the playfield: "
        "enemies vanish in view",
        "Path/dive.path:16: error: altnext 9 names no node: taking the branch ends the path",
        "Path/dive.path:18: warning: node 4 is never reached"}},
      {"Path/dive.path",
       "\taltgate=2\n",
       "",
       {"Path/dive.path:15: warning: altnext and incbranchvar without an altgate of 0 or more: "
        "the node has no branch"}},
      {"Path/dive.path",
       "\tincbranchvar=1",
       "\tincbranchvar=1\n\tsetbranchvar=0",
       {"Path/dive.path:6: warning: the flight never ends: it comes back to this node with "
        "branch variable 0, so enemies circle for ever",
        "Path/dive.path:18: warning: both setbranchvar and incbranchvar: the branch sets the "
        "variable to 0, the value of the later one",
        "Path/dive.path:19: warning: node 4 is never reached"}},
      {"Path/dive.path",
       "\taltnext=2\n",
       "",
       {"Path/dive.path:11: warning: the flight ends here, at (40, 160) inside the playfield: "
        "enemies vanish in view",
        "Path/dive.path:15: error: altnext 0 names no node: taking the branch ends the path",
        "Path/dive.path:17: warning: node 4 is never reached"}},
      {"Path/dive.path",
       "\tincbranchvar=1\n",
       "",
       {"Path/dive.path:6: warning: the flight never ends: it comes back to this node with "
        "branch variable 0, so enemies circle for ever",
        "Path/dive.path:17: warning: node 4 is never reached"}},
      {"Path/dive.path",
       "\taltgate=2",
       "\taltgate=0",
       {"Path/dive.path:15: warning: the branch to node 2 (gate 0) is never taken"}},
      {"Path/dive.path",
       "",
       "// no nodes yet\n",
       {"Data/prototypes_attack_word.txt:2: error: pathname \"dive\" does not load: "
        "Path/dive.path holds no node line",
        "Data/prototypes_attack_word.txt:3: error: pathname \"dive\" does not load: "
        "Path/dive.path holds no node line",
        "Path/dive.path: error: holds no node line: the path does not load, and waves on it send "
        "no enemies"}},
      // The map.
      {"test_map_save_iter3_1.txt",
       " 0 1 2 3 4 5 6 7 0 1 2",
       " 0 1 2 3 4 5 6 7 0 1",
       {"test_map_save_iter3_1.txt:11: warning: this row holds 10 numbers where the map is 11 "
        "wide: the rows below it shift",
        "test_map_save_iter3_1.txt:12: error: the terrain holds 21 numbers for the 11 x 2 grid: "
        "the last cell stays tile 0"}},
      {"test_map_save_iter3_1.txt",
       " 7 6 5 4 3 2 1 0 7 6 5",
       " 7 6 5 4 3 2 1 0 7 6 5 4",
       {"test_map_save_iter3_1.txt:12: error: the terrain runs past the 11 x 2 grid from here "
        "on: the game ignores these numbers",
        "test_map_save_iter3_1.txt:12: warning: this row holds 12 numbers where the map is 11 "
        "wide: the rows below it shift"}},
      {"test_map_save_iter3_1.txt",
       " 0 1 2 3 4 5 6 7 0 1 2",
       " 0 1 9 3 4 5 6 7 8 1 2",
       {"test_map_save_iter3_1.txt:11: error: tile \"9\" is frame (1, 2), outside the tileset "
        "\"tiles\" of 64 x 32 pixels (and 1 more on this line)"}},
      {"test_map_save_iter3_1.txt",
       " 0 1 2 3",
       " 0 1 2a 3",
       {"test_map_save_iter3_1.txt:11: warning: tile \"2a\" reads as 2: \"a\" is ignored"}},
      {"test_map_save_iter3_1.txt",
       "ai.boss:",
       "ai.bos:",
       {"test_map_save_iter3_1.txt: error: no \"ai.boss\" setting: the game refuses the map",
        "test_map_save_iter3_1.txt:15: warning: setting \"ai.bos\" is not one the game reads: it "
        "is ignored"}},
      {"test_map_save_iter3_1.txt",
       "map.height:",
       "map.height",
       {"test_map_save_iter3_1.txt: error: no \"map.height\" setting: the game refuses the map",
        "test_map_save_iter3_1.txt:6: warning: map.width \"11  2\" reads as 11: \"  2\" is "
        "ignored",
        "test_map_save_iter3_1.txt:8: warning: neither a setting (no \":\" at its end) nor a "
        "value (no space in front): the reader ignores it, and the value lines below it join "
        "\"map.width\""}},
      {"test_map_save_iter3_1.txt",
       " wave\n",
       " wave2 wave wave2\n",
       {"test_map_save_iter3_1.txt:20: error: attack word \"wave2\" does not exist: turns that "
        "draw it launch nothing"}},
      {"test_map_save_iter3_1.txt",
       " wave\n",
       " wave\n spare\n",
       {"test_map_save_iter3_1.txt:19: error: \"ai.words\" holds an empty name (two spaces in a "
        "row, or a line break between names): turns that draw it launch nothing"}},
      {"test_map_save_iter3_1.txt",
       " none\n",
       " big one:\n",
       {"test_map_save_iter3_1.txt:16: warning: ends in \":\" but starts with a space, so it is "
        "a value of \"ai.boss\", not a setting"}},
      {"test_map_save_iter3_1.txt",
       " 0 1 2 3 4",
       " 0 -1 2 3 4",
       {"test_map_save_iter3_1.txt:11: error: tile \"-1\" is below 0: it names no tile, so the "
        "cell is a gap in the terrain"}},
      {"test_map_save_iter3_1.txt",
       " tiles",
       " tile",
       {"test_map_save_iter3_1.txt:4: error: map.tileset \"tile\" does not load: no usable "
        "Graphics/tile.bmp, so no terrain is drawn"}},
      {"test_map_save_iter3_1.txt",
       " tiles",
       " enemies",
       {"test_map_save_iter3_1.txt:4: warning: map.tileset \"enemies\" is cut in 32 x 32 frames, "
        "as a data file first loaded it: the terrain is drawn from the wrong cells"}},
      {"test_map_save_iter3_1.txt",
       "map.width:",
       "map.width:\n 10\nmap.width:",
       {"test_map_save_iter3_1.txt:8: warning: \"map.width\" again: this value replaces the one "
        "of line 6"}},
      {"test_map_save_iter3_1.txt",
       " 11",
       " 11.5",
       {"test_map_save_iter3_1.txt:6: warning: map.width 11.5 rounds to 12",
        "test_map_save_iter3_1.txt:6: warning: map.width 12: the playfield is 11 tiles wide, so "
        "the columns past it are never seen",
        "test_map_save_iter3_1.txt:12: error: the terrain holds 22 numbers for the 12 x 2 grid: "
        "the last 2 cells stay tile 0"}},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that one edit cannot add to the findings of the next.
    GameFolder folder;
    // at() throws for a file that is not in the map, so a mistyped path stops the test instead of
    // checking an empty text.
    const std::string original = kFolderFiles.at(c.file);
    // The empty from must be handled here: replaced() would find it at position 0 and put the new
    // text in front of the old, where the case wants the old text gone.
    folder.write(c.file, *c.from ? replaced(original, c.from, c.to) : c.to);
    // The cases share one line of code, so the message names the file and the edit to tell them
    // apart.
    EXPECT_EQ(findings(), c.expected) << c.file << ": " << c.from << " -> " << c.to;
  }
}

// A sprite whose key colour was painted over draws as a box; a tileset needs no key.
TEST(Checks, ASpriteSheetWithoutItsKeyColourIsReported) {
  GameFolder folder;
  // FE00FF is one step of red away from the key colour FF00FF and looks the same on screen, but
  // the match is exact. The size stays at 64 x 64, so the enemies' cells still lie inside the
  // sheet and add no findings of their own.
  folder.write("Graphics/enemies.bmp", bitmapBytes(64, 64, 0xFE00FF));
  // A sheet of plain grey, which holds no key colour at all.
  folder.write("Graphics/player_iter0.bmp", bitmapBytes(96, 32, 0x808080));
  // The same grey, but written by spriteBytes: this sheet must not be reported, which shows that
  // the warning depends on the key and not on the picture's main colour.
  folder.write("Graphics/option_iter2.bmp", spriteBytes(16, 16, 0x808080));
  const std::string box =
      ": warning: holds no magenta (FF00FF), the colour the game leaves out when it draws a "
      "sprite: every frame shows as an opaque box with a square shadow";
  // The two sheets share one message, and the list is in order of file name.
  EXPECT_EQ(findings(), (std::vector<std::string>{"Graphics/enemies.bmp" + box,
                                                  "Graphics/player_iter0.bmp" + box}));
}

// A missing file must give one finding and not a trail of them. Without the attack words the map's
// "wave" names nothing either, but that follows from the missing file and is not reported again,
// unlike the case above where the file is there and only its name column is lost.
TEST(Checks, MissingFilesAreReportedOnce) {
  const struct {
    const char* file;
    // The severity differs with what is lost: the attack words and the map are errors because the
    // level then sends no waves, while path27 is a warning because only the demo behind the menu
    // flies it.
    std::vector<std::string> expected;
  } cases[] = {
      {"Data/prototypes_attack_word.txt",
       {"Data/prototypes_attack_word.txt: error: cannot be read: the game runs without attack "
        "words, so no wave ever comes"}},
      {"Path/path27.path",
       {"Path/path27.path: warning: does not load: the demo behind the menu flies this path"}},
      {"test_map_save_iter3_1.txt",
       {"test_map_save_iter3_1.txt: error: cannot be read: the level has no terrain and sends no "
        "waves"}},
  };
  for (const auto& c : cases) {
    GameFolder folder;
    // The rest of the folder stays complete, so the finding can only come from the removed file.
    folder.remove(c.file);
    EXPECT_EQ(findings(), c.expected) << c.file;
  }
}

}  // namespace
