/*
 * Runs attacks on the global game and checks, frame by frame, what they leave on its lists.
 * Starting an attack puts a copy of the word on the update and release lists; running the update
 * list makes that copy spawn enemies, which are counted on the draw list. An attack ends by
 * setting its alive flag to zero, after which the release list can let go of it. The game outlives
 * each test, so the fixture empties it afterwards.
 */
#include "director/attack.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/attack_words.h"
#include "game/game.h"
#include "objects/enemy.h"
#include "paths/path_node.h"
#include "runtime/collision.h"
#include "runtime/kind_registry.h"
#include "runtime/object_list.h"

namespace {

// Walking starts after the head, which is a plain anchor without an owner. The returned pointers
// hold only until the list next changes.
std::vector<CListEntry*> entriesOf(const CObjectList& list) {
  std::vector<CListEntry*> entries;
  for (CListEntry* e = list.head->next; e; e = e->next) entries.push_back(e);
  return entries;
}

// Running attacks draw nothing, so every draw entry is a spawned enemy.
std::vector<const CEnemy*> spawnedEnemies() {
  std::vector<const CEnemy*> enemies;
  for (const CListEntry* e : entriesOf(game.drawList)) {
    enemies.push_back(static_cast<const CEnemy*>(e->owner));
  }
  return enemies;
}

// Started attacks keep plain pointers to the enemy and path held here, so the world is emptied in
// TearDown, before these members go away.
class AttackTest : public testing::Test {
 protected:
  void SetUp() override {
    groupsInit(game.collisionGroups);
    enemy_.size = IntPair(16, 16);
    enemy_.armor = 1;
    // Slow enough that no spawned enemy reaches the end of its path during a test.
    enemy_.maxVelocity = 1.0;
    enemy_.acceleration = 1.0;
    second_.x = 40.0;
    second_.y = 300.0;
    first_.x = 40.0;
    first_.y = -20.0;
    first_.next = &second_;
    word_.name = "wave";
    word_.numEnemies = 3;
    word_.spawnDelay = 0.5;
    // A running attack must not inherit this timer, the offset or the three names; they are set to
    // telling values so that a copied one would show.
    word_.spawnTimer = 7.0;
    word_.enemyPrototype = &enemy_;
    word_.path = &first_;
    word_.offset = Vec2(30.0, 45.0);
    word_.enemyPrototypeName = "bug";
    word_.pathName = "swoop";
  }
  void TearDown() override {
    clearWorld();
    groupsRelease(game.collisionGroups);
    clearPrototypeTable(game.attackWordPrototypes);
  }

  // Update and draw entries point at their owner and its alive flag, so they are dropped before
  // the owners are released. The collision groups end up initialised again, ready for the next
  // case, which is why TearDown releases them once more.
  static void clearWorld() {
    listClear(game.updateList);
    listClear(game.drawList);
    kindClear(game.kindRegistry);
    releaseAll(game.releaseList);
    groupsRelease(game.collisionGroups);
    groupsInit(game.collisionGroups);
  }

  CEnemy enemy_;
  CPathNode first_, second_;
  CAttackWord word_;
};

TEST_F(AttackTest, StartCopiesWhatTheWaveNeeds) {
  CAttackWord* attack = startAttack(game, &word_);
  ASSERT_NE(attack, nullptr);
  EXPECT_NE(attack, &word_);
  EXPECT_EQ(attack->numEnemies, 3);
  EXPECT_EQ(attack->spawnDelay, 0.5);
  EXPECT_EQ(attack->spawnTimer, 0.0);
  EXPECT_EQ(attack->enemyPrototype, &enemy_);
  EXPECT_EQ(attack->path, &first_);
  EXPECT_EQ(attack->offset, Vec2(0.0, 0.0));
  // -1 marks a running attack and 0 an ended one.
  EXPECT_EQ(attack->alive, -1);
  EXPECT_TRUE(attack->name.empty());
  EXPECT_TRUE(attack->enemyPrototypeName.empty());
  EXPECT_TRUE(attack->pathName.empty());

  // Both entries watch the attack's own flag, so clearing it once ends the attack for both lists.
  for (const CObjectList* list : {&game.updateList, &game.releaseList}) {
    const std::vector<CListEntry*> entries = entriesOf(*list);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->owner, attack);
    EXPECT_EQ(entries[0]->alive, &attack->alive);
  }
  EXPECT_TRUE(entriesOf(game.drawList).empty());
  EXPECT_EQ(startAttack(game, nullptr), nullptr);
}

TEST_F(AttackTest, LaunchFindsTheWordByItsExactName) {
  // The table receives a destroy function along with the word, so it gets a heap copy and not the
  // fixture's member.
  auto* stored = new CAttackWord(word_);
  appendPrototype(game.attackWordPrototypes, stored, "wave", kAttackWordClass.destroy);
  EXPECT_EQ(launchAttack(game, "Wave"), nullptr);
  EXPECT_EQ(launchAttack(game, ""), nullptr);
  EXPECT_TRUE(entriesOf(game.updateList).empty());
  CAttackWord* attack = launchAttack(game, "wave");
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->numEnemies, 3);
  EXPECT_EQ(attack->path, &first_);
}

TEST_F(AttackTest, EnemiesComeOneByOneAndTheAttackEnds) {
  // In the first case enemies appear on frames 1, 5 and 9. Both 0.5 and 0.125 are exact in binary,
  // so rounding cannot blur the comparison with zero. The trailing frames show that no further
  // enemy comes.
  const struct {
    int32_t numEnemies;
    double delay, frame;
    std::vector<size_t> enemiesAfterFrame;  // frame 1, 2, ...
  } cases[] = {
      // The timer must fall strictly below zero: 0.5 s at 0.125 s a frame is four frames.
      {3, 0.5, 0.125, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3}},
      // A delay shorter than the frame still gives one enemy per frame.
      {5, 0.05, 0.1, {1, 2, 3, 4, 5, 5}},
      {2, 0.0, 0.1, {1, 2, 2}},
  };
  for (const auto& c : cases) {
    word_.numEnemies = c.numEnemies;
    word_.spawnDelay = c.delay;
    CAttackWord* attack = startAttack(game, &word_);
    for (size_t frame = 0; frame < c.enemiesAfterFrame.size(); ++frame) {
      // Read before the update, because the attack may end during it; the pointer is null once the
      // attack has been released.
      const bool wasAlive = attack && attack->alive != 0;
      runUpdate(game.updateList, c.frame);
      EXPECT_EQ(spawnedEnemies().size(), c.enemiesAfterFrame[frame])
          << c.numEnemies << " x " << c.delay << ", frame " << frame + 1;
      if (wasAlive && spawnedEnemies().size() == static_cast<size_t>(c.numEnemies)) {
        EXPECT_EQ(attack->alive, 0) << "dies in the frame of its last spawn";
        runRelease(game.releaseList);
        attack = nullptr;
      }
    }
    EXPECT_EQ(attack, nullptr);
    // Enemies stay on the draw list after their attack is gone and would be counted in the next
    // case.
    clearWorld();
  }
}

TEST_F(AttackTest, EveryEnemyStartsAtTheFirstNode) {
  word_.numEnemies = 2;
  word_.spawnDelay = 0.0;
  startAttack(game, &word_);
  runUpdate(game.updateList, 0.01);
  const std::vector<const CEnemy*> enemies = spawnedEnemies();
  ASSERT_FALSE(enemies.empty());
  EXPECT_EQ(enemies[0]->pathOffset, Vec2(0.0, 0.0));
  // The position is still exactly the node's after the frame that spawned the enemy, so no
  // movement has been added yet.
  EXPECT_EQ(enemies[0]->pos, Vec2(first_.x, first_.y)) << "the word's offset is not applied";
}

TEST_F(AttackTest, NothingToSpawnStillRunsOut) {
  // The count runs down even when no enemy can be made: two enemies at one per 0.1 s frame are
  // used up after two updates.
  const struct {
    bool withPrototype, withPath;
  } cases[] = {{false, true}, {true, false}, {false, false}};
  for (const auto& c : cases) {
    word_.numEnemies = 2;
    word_.spawnDelay = 0.1;
    word_.enemyPrototype = c.withPrototype ? &enemy_ : nullptr;
    word_.path = c.withPath ? &first_ : nullptr;
    CAttackWord* attack = startAttack(game, &word_);
    runUpdate(game.updateList, 0.1);
    runUpdate(game.updateList, 0.1);
    EXPECT_TRUE(spawnedEnemies().empty());
    // The flag has to be read before runRelease, after which the attack may no longer be touched.
    EXPECT_EQ(attack->alive, 0);
    EXPECT_TRUE(entriesOf(game.updateList).empty());
    runRelease(game.releaseList);
    EXPECT_TRUE(entriesOf(game.releaseList).empty());
  }
}

// An attack ends with its last spawn. With none to make, that moment never comes, and the attack
// stays listed until the fixture releases it.
TEST_F(AttackTest, AnEmptyWaveIdlesUntilReleased) {
  word_.numEnemies = 0;
  CAttackWord* attack = startAttack(game, &word_);
  for (int32_t frame = 0; frame < 10; ++frame) runUpdate(game.updateList, 0.1);
  EXPECT_NE(attack->alive, 0);
  EXPECT_EQ(entriesOf(game.updateList).size(), 1u);
  EXPECT_TRUE(spawnedEnemies().empty());
  releaseAttack(nullptr);  // nothing to destroy
}

}  // namespace
