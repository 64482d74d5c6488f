/*
 * Loads tables of attack words and follows the two things a word names. Its path is loaded while
 * the row is read, through the game's path store. Its enemy is kept as a name only, and
 * linkAttackWordEnemies turns the names into pointers once both tables are loaded. The loaders and
 * the link answer -1 for success.
 */
#include "data/attack_words.h"

#include <string>

#include "data/data_fixture.h"
#include "data/enemy_prototypes.h"
#include "objects/enemy.h"
#include "paths/path_node.h"

namespace {

using AttackWordsTest = DataFileTest;

TEST_F(AttackWordsTest, ANewWordHasItsDefaults) {
  // make gives an untyped pointer, so the cast has to match the class, and the record goes back
  // through the destroy of that same class.
  auto* word = static_cast<CAttackWord*>(kAttackWordClass.make());
  EXPECT_EQ(word->name, "");
  EXPECT_EQ(word->numEnemies, 0);
  EXPECT_EQ(word->spawnDelay, 0.0);
  EXPECT_EQ(word->spawnTimer, 0.0);
  EXPECT_EQ(word->enemyPrototype, nullptr);
  EXPECT_EQ(word->path, nullptr);
  EXPECT_EQ(word->offset, Vec2(0.0, 0.0));
  EXPECT_EQ(word->alive, -1);
  EXPECT_EQ(word->enemyPrototypeName, "");
  EXPECT_EQ(word->pathName, "");
  kAttackWordClass.destroy(word);
}

TEST_F(AttackWordsTest, ReadsAWordAndLoadsItsPathWhileTheRowIsApplied) {
  // The file name is in lower case while the first row asks for "Path25": path names are matched
  // without regard to case.
  dir.write("Path/path25.path", "node\n\tx=88\nnode\n");
  dir.write("Data/words.txt",
            "x\tname\tnumenemies\tspawndelay\tenemyprototypename\tpathname\toffset_x\toffset_y\n"
            "x\twave\t5.9\t0.3\tBug\tPath25\t-3.5\t2.5\n"
            "x\tlost\t1\t1\tBug\tnowhere\t0\t0\n"
            "x\tagain\t1\t1\tBug\tpath25\t0\t0\n");
  ASSERT_EQ(loadAttackWords(game, game.attackWordPrototypes, "words"), -1);

  const CAttackWord* wave = findAttackWord(game.attackWordPrototypes, "wave");
  ASSERT_NE(wave, nullptr);
  // The count column holds 5.9 and drops its fraction; the delay below keeps its own.
  EXPECT_EQ(wave->numEnemies, 5);
  EXPECT_EQ(wave->spawnDelay, 0.3);
  EXPECT_EQ(wave->enemyPrototypeName, "Bug");
  EXPECT_EQ(wave->pathName, "Path25");
  ASSERT_NE(wave->path, nullptr);
  EXPECT_EQ(wave->path->x, 88.0);
  // Offsets become whole numbers too: -3.5 gives -4, which cutting towards zero would have made
  // -3.
  EXPECT_EQ(wave->offset, Vec2(-4.0, 2.0));
  EXPECT_EQ(wave->alive, -1);
  EXPECT_EQ(wave->spawnTimer, 0.0);

  const CAttackWord* lost = findAttackWord(game.attackWordPrototypes, "lost");
  ASSERT_NE(lost, nullptr);
  // A path that cannot be found costs neither the word nor the load: the word keeps the name and
  // has a null path, so users of path must check it.
  EXPECT_EQ(lost->path, nullptr);
  EXPECT_EQ(lost->pathName, "nowhere");

  // Both words share the one chain of the store.
  const CAttackWord* again = findAttackWord(game.attackWordPrototypes, "again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->path, wave->path);
  // Three rows named a path, but the missing one adds nothing to the store and the two spellings
  // of path25 count as one.
  EXPECT_EQ(game.paths.count, 1);
}

TEST_F(AttackWordsTest, LinksEachWordToTheEnemyItNames) {
  // Two enemies share the name "Bug" and a third differs from it only in case. Enemy names match
  // exactly, unlike path names, and the first of two equal ones wins: w1 gets armor 3 and not 4,
  // w2 gets 5, and "BUG" finds nothing.
  dir.write("Data/enemies.txt", "x\tname\tarmor\nx\tBug\t3\nx\tBug\t4\nx\tbug\t5\n");
  dir.write("Data/words.txt",
            "x\tname\tenemyprototypename\nx\tw1\tBug\nx\tw2\tbug\nx\tw3\tBUG\nx\tw4\t\n");
  ASSERT_EQ(loadEnemyPrototypes(game, game.enemyPrototypes, "enemies"), -1);
  ASSERT_EQ(loadAttackWords(game, game.attackWordPrototypes, "words"), -1);
  // Still -1 although w3 and w4 find no enemy; a missing link shows only as a null pointer.
  EXPECT_EQ(linkAttackWordEnemies(game.attackWordPrototypes, game.enemyPrototypes), -1);

  const struct {
    const char* word;
    int32_t armor;  // of the linked enemy; 0: no link
  } cases[] = {{"w1", 3}, {"w2", 5}, {"w3", 0}, {"w4", 0}};
  for (const auto& c : cases) {
    const CAttackWord* word = findAttackWord(game.attackWordPrototypes, c.word);
    ASSERT_NE(word, nullptr) << c.word;
    if (c.armor) {
      ASSERT_NE(word->enemyPrototype, nullptr) << c.word;
      EXPECT_EQ(word->enemyPrototype->armor, c.armor) << c.word;
    } else {
      EXPECT_EQ(word->enemyPrototype, nullptr) << c.word;
    }
  }
}

// Large tables made by the test link in one pass over each: every word finds its enemy.
TEST_F(AttackWordsTest, LargeTablesLinkEveryWord) {
  // Searching the enemy list anew for each word would take about 5 billion name comparisons at
  // this size.
  const int32_t count = 100000;
  std::string enemies = "x\tname\tarmor\n", words = "x\tname\tenemyprototypename\n";
  for (int32_t i = 0; i < count; ++i) {
    enemies += "x\te" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    // 7 shares no factor with 100000, so each enemy is named exactly once, and out of table order:
    // word 0 names e3, word 1 names e10. The largest product, 699996 with the 3 added, is well
    // within int32.
    words += "x\tw" + std::to_string(i) + "\te" + std::to_string((i * 7 + 3) % count) + "\n";
  }
  dir.write("Data/enemies.txt", enemies);
  dir.write("Data/words.txt", words);
  ASSERT_EQ(loadEnemyPrototypes(game, game.enemyPrototypes, "enemies"), -1);
  ASSERT_EQ(loadAttackWords(game, game.attackWordPrototypes, "words"), -1);
  EXPECT_EQ(linkAttackWordEnemies(game.attackWordPrototypes, game.enemyPrototypes), -1);
  int32_t i = 0;
  // The list keeps the order of the table, so node i is word i and the expected armor can be
  // worked out from i alone.
  for (const CPrototypeNode* node = game.attackWordPrototypes; node; node = node->next, ++i) {
    const auto* word = static_cast<const CAttackWord*>(node->record);
    ASSERT_NE(word->enemyPrototype, nullptr) << i;
    ASSERT_EQ(word->enemyPrototype->armor, (i * 7 + 3) % count) << i;
  }
  // Without this, a list cut short would pass.
  EXPECT_EQ(i, count);
}

}  // namespace
