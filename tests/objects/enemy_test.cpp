/*
 * Takes enemies through creation, steering, firing, damage and removal. An enemy starts from its
 * prototype's values on the first node of its path plus an offset, and its updates steer it from
 * node to node. A fatal hit clears collidable, scores and starts a burst, and a later frame takes
 * the enemy off the lists. Bursts are told apart by their drift, which depends on what exploded
 * and what it touched.
 */
#include "objects/enemy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/player.h"
#include "paths/path_node.h"
#include "runtime/collision.h"
#include "support/world.h"

namespace {

// Straight down the middle, firing at the second node.
const char kLongPath[] =
    "node\n\tx=88\n\ty=-16\nnode\n\tx=88\n\ty=100\n\tfire=true\nnode\n\tx=88\n\ty=300\n";

constexpr uint32_t kGruntColour = 0xC08040;

class EnemyTest : public testing::Test {
 protected:
  void SetUp() override {
    // The weapon is registered before the enemy that names it, since a name without a match leaves
    // an enemy unarmed.
    addWeaponPrototype("spitter", "enemy_iter0", 0.5);
    grunt = addEnemyPrototype("grunt", "spitter");
    // Half of this size, (8, 6), is the way from an enemy's corner to its centre, which the
    // steering and firing numbers below build on.
    grunt->size = IntPair(16, 12);
    grunt->armor = 3;
    grunt->points = 50;
    grunt->maxVelocity = 100;
    grunt->acceleration = 400;
    grunt->frame = IntPair(1, 2);
    world.writeSheet("grunt", 64, 96, kGruntColour);
    // Shifts of 5 mean cells of 32 pixels, so the 64 x 96 sheet has 2 columns and 3 rows and frame
    // (1, 2) is its last cell. The file has to be written before this load.
    grunt->sheet = loadSheet(game.screen, "grunt", 5, 5);
  }

  // A player shot just below the enemy, which flies into it in the next frame.
  static void shootAt(const CEnemy* enemy) {
    CBullet* prototype = makeBulletPrototype(game.screen, "player_iter0");
    // The shot climbs 800 * 0.016 = 12.8 pixels in a frame, so it has to start close by. Set 4
    // pixels in from the left, its width of 7 stays within the enemy's 16.
    spawnBullet(*prototype, Vec2(enemy->hitPos.x + 4, enemy->hitPos.y + 8), kGroupPlayerShots);
    delete prototype;
  }

  static int32_t burstsWithDrift(float drift) {
    int32_t n = 0;
    // Each comparison adds 0 or 1. Exact equality works because the drifts in use are whole
    // numbers that a float holds exactly.
    for (const CParticleBurst* burst : bursts()) n += burst->drift == drift;
    return n;
  }

  static int32_t shotsFired() { return colliderCount(kGroupEnemyShots); }

  TestWorld world;
  CEnemy* grunt = nullptr;
};

TEST_F(EnemyTest, StartsOnItsOffsetFirstNode) {
  const CPathNode* path = world.path(kLongPath);
  CEnemy* enemy = createEnemy(game, grunt, path, Vec2(-20, 4));
  ASSERT_NE(enemy, nullptr);
  // Node plus offset: 88 - 20 = 68 and -16 + 4 = -12.
  EXPECT_EQ(enemy->pos, Vec2(68, -12));
  EXPECT_EQ(enemy->hitPos, Vec2(68, -12));
  EXPECT_EQ(enemy->targetNode, path);
  EXPECT_EQ(enemy->armor, 3);
  EXPECT_EQ(enemy->frame, IntPair(1, 2));
  EXPECT_TRUE(enemy->weapon.hasBullet);
  EXPECT_EQ(enemy->weapon.bulletGroup, kGroupEnemyShots);
  ASSERT_EQ(colliderCount(kGroupEnemies), 1);
  const CCollider* collider = game.collisionGroups.entries[kGroupEnemies][0];
  EXPECT_EQ(collider->hitPos, &enemy->hitPos);
  EXPECT_EQ(collider->alive, &enemy->collidable);
  EXPECT_EQ(collider->value, 3);  // it deals its prototype's armor
  EXPECT_EQ(listLength(game.updateList), 1);
  EXPECT_EQ(listLength(game.drawList), 1);
  EXPECT_EQ(listLength(game.releaseList), 1);
}

TEST_F(EnemyTest, SpawnsOnlyWithAPrototypeAndAPath) {
  world.dir().write("Path/down.path", kLongPath);
  // Path names ignore case, as DOWN finds down.path, but prototype names do not: Grunt fails
  // below.
  CEnemy* enemy = spawnEnemy(game, "grunt", "DOWN", Vec2(0, -32));
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->pos, Vec2(88, -48));

  EXPECT_EQ(spawnEnemy(game, "Grunt", "down", Vec2()), nullptr);
  EXPECT_EQ(spawnEnemy(game, "grunt", "nowhere", Vec2()), nullptr);
  EXPECT_EQ(createEnemy(game, nullptr, world.path(kLongPath), Vec2()), nullptr);
  EXPECT_EQ(createEnemy(game, grunt, nullptr, Vec2()), nullptr);
  // The four failed calls left nothing behind: no list entry and no collider.
  EXPECT_EQ(listLength(game.updateList), 1);
  EXPECT_EQ(colliderCount(kGroupEnemies), 1);
}

TEST_F(EnemyTest, DiesOnTheThirdHitExplodingAndScoringOnce) {
  // Shifted down into the playfield, where shots live.
  CEnemy* enemy = createEnemy(game, grunt, world.path(kLongPath), Vec2(0, 60));
  for (int hit = 1; hit <= 3; ++hit) {
    SCOPED_TRACE(hit);
    world.frame(0.016);  // the enemy moves and is drawn where it will be tested
    shootAt(enemy);
    world.frame(0.016);
    // Each shot takes off 1 armor, so the third brings it to exactly 0, which is already fatal.
    EXPECT_EQ(enemy->armor, 3 - hit);
    EXPECT_EQ(burstsWithDrift(-25.0f), hit);  // each bullet's own small explosion
  }
  EXPECT_EQ(enemy->collidable, 0);
  EXPECT_EQ(game.score, 50);
  ASSERT_EQ(burstsWithDrift(-20.0f), 1);
  for (const CParticleBurst* burst : bursts()) {
    if (burst->drift == -20.0f) {
      // 50 * 2.0 + 200 = 300 particles.
      EXPECT_EQ(burst->particleCount, 300);  // strength 2.0
    }
  }
  EXPECT_GT(countPixels(game.screen.spriteLayer, kGruntColour), 0);  // drawn a last time

  world.frame(0.016);
  EXPECT_EQ(listLength(game.updateList), 0);
  EXPECT_EQ(listLength(game.releaseList), 0);
  EXPECT_EQ(countPixels(game.screen.spriteLayer, kGruntColour), 0);
  // Neither the score nor the burst may repeat while the dead enemy is being removed.
  EXPECT_EQ(game.score, 50);
  EXPECT_EQ(burstsWithDrift(-20.0f), 1);
}

TEST_F(EnemyTest, RammedByTheShipItTakes1000AndDealsItsArmor) {
  CPlayer* ship = createPlayer(game);
  CEnemy* enemy = createEnemy(game, grunt, world.path(kLongPath), Vec2());
  ship->hitPos = enemy->hitPos;
  // Runs the collision pass alone, so neither body moves away from the shared position first.
  collisionPass(&game.collisionGroups, 0.016);
  // Armor is not held at zero: a heavy hit leaves it at -997, so a test for death has to accept
  // negative values.
  EXPECT_EQ(enemy->armor, 3 - 1000);
  EXPECT_EQ(enemy->collidable, 0);
  EXPECT_EQ(burstsWithDrift(125.0f), 1);
  // The enemy's collider value, its armor of 3, comes off the shield first; while that lasts the
  // ship's own armor is untouched.
  EXPECT_EQ(ship->shield, 10 - 3);
  EXPECT_EQ(ship->armor, 10);
  EXPECT_EQ(game.score, 50);
}

TEST_F(EnemyTest, BelowThePlayfieldAContactEndsItsCollisions) {
  const struct {
    // At 240.5 the contact still costs 1 armor but also ends collisions; exactly 240 counts as
    // inside. With armor already at 0, the hit takes nothing more and just clears collidable.
    double hitY;
    int32_t armor, armorAfter, collidable;
  } cases[] = {{240.5, 5, 4, 0}, {240.0, 5, 4, -1}, {300.0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hitY);
    CEnemy* enemy = createEnemy(game, grunt, world.path(kLongPath), Vec2());
    enemy->armor = c.armor;
    enemy->hitPos.y = c.hitY;
    onEnemyHit(enemy, kGroupPlayerShots, 1);
    EXPECT_EQ(enemy->armor, c.armorAfter);
    EXPECT_EQ(enemy->collidable, c.collidable);
  }
  // None of these contacts explodes, not even the one with no armor left.
  EXPECT_TRUE(bursts().empty());
}

TEST_F(EnemyTest, LeavesQuietlyTheUpdateAfterItsLastNode) {
  // The first update uses up the single node, as the enemy's centre is just 10 pixels from it. The
  // next one finds no target and retires the enemy, with no score or burst because it was not shot
  // down.
  createEnemy(game, grunt, world.path("node\n\tx=50\n\ty=50\n"), Vec2());
  world.frame(0.016);
  EXPECT_EQ(listLength(game.updateList), 1);
  world.frame(0.016);
  EXPECT_EQ(listLength(game.updateList), 0);
  EXPECT_EQ(listLength(game.releaseList), 0);
  EXPECT_EQ(colliderCount(kGroupEnemies), 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_TRUE(bursts().empty());
}

TEST_F(EnemyTest, SteersItsCentreForTheNodeAtCappedSpeed) {
  // Spawned on the first node, it heads for it first: its centre is (8, 6) past the corner.
  const CPathNode* path = world.path(kLongPath);
  CEnemy* enemy = createEnemy(game, grunt, path, Vec2(-30, 50));
  const Vec2 start = enemy->pos;
  // Large enough to reach the speed limit within one step, so the result depends on direction and
  // cap alone.
  enemy->acceleration = 1e6;
  updateEnemy(enemy, 0.02);
  // From the centre to the node is (-8, -6), 10 pixels long; scaled to the top speed of 100 it
  // becomes (-80, -60).
  EXPECT_NEAR(enemy->velocity.x, -80, 1e-9);
  EXPECT_NEAR(enemy->velocity.y, -60, 1e-9);
  EXPECT_DOUBLE_EQ(enemy->nextPos.x, start.x + enemy->velocity.x * 0.02);
  EXPECT_DOUBLE_EQ(enemy->nextPos.y, start.y + enemy->velocity.y * 0.02);
  EXPECT_EQ(enemy->targetNode, path->next);
}

TEST_F(EnemyTest, ShortFramesMoveTheHitBoxOnlyPartOfTheWay) {
  const struct {
    double dt;
    // The share is dt / 0.01, at most 1: 0.005 s gives half the way, and 0.03 s still gives the
    // whole of it.
    double share;
  } cases[] = {{0.005, 0.5}, {0.0025, 0.25}, {0.01, 1.0}, {0.03, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    CEnemy* enemy = createEnemy(game, grunt, world.path(kLongPath), Vec2());
    enemy->velocity = Vec2(60, 80);
    // Without a target there is no steering, so the velocity set above is what moves the enemy.
    enemy->targetNode = nullptr;
    updateEnemy(enemy, c.dt);
    EXPECT_DOUBLE_EQ(enemy->hitPos.x, enemy->pos.x + (enemy->nextPos.x - enemy->pos.x) * c.share);
    EXPECT_DOUBLE_EQ(enemy->hitPos.y, enemy->pos.y + (enemy->nextPos.y - enemy->pos.y) * c.share);
    EXPECT_NE(enemy->nextPos, enemy->pos);
  }
}

TEST_F(EnemyTest, AFireOrderIsUsedUpEvenWhileReloading) {
  const CPathNode* path = world.path("node\n\tx=80\n\ty=40\n\tfire=true\nnode\n\tx=80\n\ty=400\n");
  CEnemy* ready = createEnemy(game, grunt, path, Vec2());
  CEnemy* reloading = createEnemy(game, grunt, path, Vec2(40, 0));
  // Longer than the first frame, so this enemy gets its order while it cannot shoot.
  reloading->weapon.reloadTimer = 0.5;
  // A weapon name that matched no prototype: it flies unarmed.
  CEnemy* unarmedPrototype = addEnemyPrototype("unarmed", "no such weapon");
  unarmedPrototype->size = grunt->size;
  unarmedPrototype->armor = grunt->armor;
  unarmedPrototype->maxVelocity = grunt->maxVelocity;
  unarmedPrototype->acceleration = grunt->acceleration;
  CEnemy* unarmed = createEnemy(game, unarmedPrototype, path, Vec2(-40, 0));
  EXPECT_FALSE(unarmed->weapon.hasBullet);
  world.frame(0.016);  // all reach the first node at once
  EXPECT_EQ(ready->fireRequest, 0);
  EXPECT_EQ(reloading->fireRequest, 0);
  EXPECT_EQ(unarmed->fireRequest, 0);
  // From the middle of the bottom edge of where it was drawn, then one move down.
  ASSERT_EQ(colliderCount(kGroupEnemyShots), 1);
  // The shot is 3 x 3, so x = 80 + 8 - 1 = 87 and y = 40 + 12 = 52; one update then adds 2.4.
  EXPECT_EQ(colliderOwner<CBullet>(kGroupEnemyShots, 0)->pos, Vec2(87, 52 + 150 * 0.016));
  // Reloaded a second later, the other has not kept the order.
  for (int i = 0; i < 60; ++i) world.frame(0.016);
  // 61 frames of 0.016 s make 0.976 s, well past the 0.5 s reload.
  EXPECT_LT(reloading->weapon.reloadTimer, 0);
  // Still the first shot: 60 more frames carry it 144 pixels to about y = 198, inside the
  // playfield, so a second one would raise the count.
  EXPECT_EQ(colliderCount(kGroupEnemyShots), 1);
  EXPECT_EQ(unarmed->alive, -1);
  EXPECT_GT(unarmed->pos.y, 50);
}

}  // namespace
