/*
 * Checks makeLevelMap, which turns a level name into a map registered on the game's update, draw
 * and release lists. The name iter0 yields generated terrain and leaves the director alone, while
 * iter3_1 is read from a text file in the working folder, here a temporary one, and also fills the
 * director. Other names give null and register nothing. The tests share the global game, so
 * TearDown empties its lists and resets the director.
 */
#include "map/level_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "gfx/screen.h"
#include "map/map.h"
#include "runtime/object_list.h"
#include "support/temp_dir.h"

namespace {

constexpr char kMapFile[] =
    "map.tileset:\n ground_iter3\nmap.width:\n 2\nmap.height:\n 1\nmap.terrain:\n 3 1\n"
    "ai.difficulty:\n normal\nai.boss:\n none\nai.enemies:\n some\nai.words:\n a b\n";

std::vector<CListEntry*> entriesOf(const CObjectList& list) {
  std::vector<CListEntry*> entries;
  // The walk starts behind head, so the head entry itself is not counted.
  for (CListEntry* e = list.head->next; e; e = e->next) entries.push_back(e);
  return entries;
}

class LevelMapTest : public testing::Test {
 protected:
  void SetUp() override { game.director = CDirector{}; }
  void TearDown() override {
    // These entries name the map as their owner, so both lists are emptied before the release list
    // destroys it.
    listClear(game.updateList);
    listClear(game.drawList);
    releaseAll(game.releaseList);  // destroys the maps
    closeScreen(game.screen);
    game.director = CDirector{};
  }

  // The map is in each of the three lists once, never dropped.
  static void expectRegistered(CMap* map) {
    const struct {
      const CObjectList* list;
      ListCallback callback;
    } lists[] = {
        {&game.updateList, listThunk<scrollMap>},
        {&game.drawList, listThunk<drawMap>},
        {&game.releaseList, listThunk<destroyMap>},
    };
    for (const auto& l : lists) {
      const std::vector<CListEntry*> entries = entriesOf(*l.list);
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0]->owner, map);
      EXPECT_EQ(entries[0]->callback, l.callback);
      EXPECT_EQ(entries[0]->alive, &alwaysAlive);
    }
  }

  TempDir folder_;
};

TEST_F(LevelMapTest, GeneratedTerrain) {
  CMap* map = makeLevelMap(game, "iter0");
  ASSERT_NE(map, nullptr);
  expectRegistered(map);
  EXPECT_EQ(map->width, 11);
  EXPECT_EQ(map->height, 750);
  EXPECT_EQ(map->tilesetName, "ground_iter3");
  EXPECT_EQ(map->header, "");
  // Cells are stored row by row from the bottom, so the first 11 of this 11-column map are its
  // lowest row.
  const std::vector<IntPair> bottom(map->cells.begin(), map->cells.begin() + 11);
  const std::vector<IntPair> expected = {{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4},
                                         {0, 4}, {0, 4}, {0, 4}, {0, 6}, {0, 4}};
  EXPECT_EQ(bottom, expected);
  // Every cell is one of the three ground types.
  for (const IntPair& cell : map->cells) {
    EXPECT_TRUE(cell == IntPair(0, 2) || cell == IntPair(0, 4) || cell == IntPair(0, 6));
  }
  EXPECT_TRUE(game.director.words.items.empty()) << "the generated map leaves the director alone";

  runUpdate(game.updateList, 0.1);
  // Scrolling runs at 60 pixels a second, so a step of 0.1 gives 6.
  EXPECT_DOUBLE_EQ(map->scroll, 6.0);
}

TEST_F(LevelMapTest, MapFileInTheWorkingFolder) {
  EXPECT_EQ(makeLevelMap(game, "iter3_1"), nullptr) << "no file yet";
  EXPECT_TRUE(entriesOf(game.releaseList).empty());

  folder_.write("test_map_save_iter3_1.txt", kMapFile);
  CMap* map = makeLevelMap(game, "iter3_1");
  ASSERT_NE(map, nullptr);
  expectRegistered(map);
  EXPECT_EQ(map->width, 2);
  EXPECT_EQ(game.director.words.items, (std::vector<std::string>{"a", "b"}));
}

TEST_F(LevelMapTest, OtherNamesGiveNoMap) {
  folder_.write("test_map_save_iter3_1.txt", kMapFile);
  // The file for iter3_1 exists here, so only the name can cause the null: case and a trailing
  // space both count.
  for (const char* name : {"ITER0", "Iter0", "iter3_1 ", "ITER3_1", "iter1", ""}) {
    EXPECT_EQ(makeLevelMap(game, name), nullptr) << name;
  }
  EXPECT_TRUE(entriesOf(game.updateList).empty());
  EXPECT_TRUE(entriesOf(game.drawList).empty());
  EXPECT_TRUE(entriesOf(game.releaseList).empty());
  EXPECT_TRUE(game.director.words.items.empty());
}

}  // namespace
