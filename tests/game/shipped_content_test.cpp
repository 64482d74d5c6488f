// The content the game ships with: everything it names loads, and everything links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "game/game.h"
#include "game/run_loop.h"
#include "map/level_map.h"
#include "map/map.h"
#include "objects/bullet.h"
#include "objects/enemy.h"
#include "objects/weapon.h"
#include "paths/path_store.h"
#include "platform/script/script.h"

namespace {

// Runs in the shipped asset folder itself: nothing here writes a file.
class ShippedContent : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    // The current folder belongs to the whole process, so the old one is saved first and put back
    // in TearDown. The move comes before beginCycle, which then loads the content from the asset
    // folder.
    std::filesystem::current_path(std::filesystem::path(MARUK_SOURCE_DIR) / "assets");
    beginCycle(game);
  }
  void TearDown() override {
    releaseGame(game);
    std::filesystem::current_path(previous_);
  }

 private:
  std::filesystem::path previous_;
};

// Walks a prototype list, runs the check on each record and returns how many there were, 0 for an
// empty list. The cast is unchecked, so the caller must name the record type that the table really
// holds.
template <typename Record, typename Check>
int32_t forEachRecord(const CPrototypeNode* table, Check check) {
  int32_t n = 0;
  for (const CPrototypeNode* node = table; node; node = node->next, ++n) {
    // Adds the prototype's name to a failure inside the check.
    SCOPED_TRACE(node->name);
    check(*static_cast<const Record*>(node->record));
  }
  return n;
}

TEST_F(ShippedContent, EveryNameLoadsAndEveryLinkResolves) {
  const int32_t weapons = forEachRecord<CWeapon>(game.weaponPrototypes, [](const CWeapon& w) {
    // The bullet is made just for this check and belongs to the test, which deletes it; deleting
    // null does nothing.
    CBullet* bullet = makeBulletPrototype(game.screen, w.bulletName);
    EXPECT_NE(bullet, nullptr) << "bullet kind " << w.bulletName;
    if (bullet) {
      EXPECT_NE(bullet->sheet, nullptr);
    }
    delete bullet;
    EXPECT_GE(w.firingSound, 0);
    EXPECT_GT(w.reloadTime, 0.0);
  });
  // The minimum counts keep an empty or shortened table from passing because few checks ran.
  EXPECT_GE(weapons, 6);

  const int32_t enemies = forEachRecord<CEnemy>(game.enemyPrototypes, [](const CEnemy& e) {
    EXPECT_NE(e.weaponPrototype, nullptr) << "weapon " << e.weaponName;
    EXPECT_NE(e.sheet, nullptr);
    EXPECT_GT(e.armor, 0);
    EXPECT_GT(e.maxVelocity, 0.0);
    EXPECT_GT(e.size.x, 0);
    EXPECT_GT(e.size.y, 0);
  });
  EXPECT_GE(enemies, 6);
  EXPECT_NE(findEnemyPrototype(game.enemyPrototypes, "iter0"), nullptr) << "the demo's enemy";

  const int32_t words =
      forEachRecord<CAttackWord>(game.attackWordPrototypes, [](const CAttackWord& w) {
        EXPECT_NE(w.enemyPrototype, nullptr);
        EXPECT_NE(w.path, nullptr);
        EXPECT_GT(w.numEnemies, 0);
      });
  EXPECT_GE(words, 12);

  // The level's map names the attack words the director may draw.
  CMap* map = makeLevelMap(game, "iter3_1");
  ASSERT_NE(map, nullptr);
  EXPECT_NE(map->tileset, nullptr);
  EXPECT_EQ(map->width, 11);
  // The division drops the remainder, so 121 is the least that passes: a height of 454 gives 7264
  // / 60 = 121, while 453 gives 120.
  EXPECT_GT(map->height * 16 / 60, 120) << "scrolls for at least two minutes";
  ASSERT_GT(game.director.words.count, 0);
  for (const std::string& name : game.director.words.items) {
    EXPECT_NE(findAttackWord(game.attackWordPrototypes, name), nullptr) << "ai.words: " << name;
  }
  EXPECT_NE(getPath(game.paths, "path25"), nullptr);
  EXPECT_NE(getPath(game.paths, "path27"), nullptr);
  // Comes last so that messages from all the loading above count. The streamed text is evaluated
  // only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(scriptLines().empty()) << "first message: " << scriptLines().front();
}

}  // namespace
