/*
 * Follows a weapon from prototype to shot. createWeapon copies settings from a prototype and
 * builds the bullet that later shots are made from, tickWeapon runs the reload timer down, and
 * fireWeapon adds a bullet to the weapon's collision group if the timer allows. Shots are
 * therefore observed by counting that group's colliders. Each weapon made here is handed back with
 * releaseWeapon by its test.
 */
#include "objects/weapon.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/collision.h"
#include "sound/sound_system.h"
#include "support/world.h"

namespace {

class WeaponTest : public testing::Test {
 protected:
  TestWorld world;
};

// The frames (counted from 1) in which the weapon fired, ticked and fired every frame.
std::vector<int> shotFrames(CWeapon& weapon, int frames, double dt) {
  std::vector<int> shots;
  for (int frame = 1; frame <= frames; ++frame) {
    // No bullet is updated inside this loop, so the count can only grow, and growth means that
    // this frame fired.
    const int32_t before = colliderCount(weapon.bulletGroup);
    tickWeapon(weapon, dt);
    fireWeapon(weapon, Vec2(50, 100));
    if (colliderCount(weapon.bulletGroup) > before) shots.push_back(frame);
  }
  return shots;
}

TEST_F(WeaponTest, IsMadeFromItsPrototypeReadyToFire) {
  world.writeSheet("ebullet_iter0", 16, 16, 0xFFFFFF);
  CWeapon* prototype = addWeaponPrototype("spitter", "enemy_iter0", 0.5, 7);
  // A leftover timer on the prototype must not be inherited: the new weapon starts at 0 and can
  // fire at once.
  prototype->reloadTimer = 3.0;
  CWeapon* weapon = createWeapon(game.screen, prototype, kGroupEnemyShots);
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(weapon->firingSound, 7);
  EXPECT_EQ(weapon->reloadTime, 0.5);
  EXPECT_EQ(weapon->reloadTimer, 0.0);
  EXPECT_EQ(weapon->bulletGroup, kGroupEnemyShots);
  EXPECT_TRUE(weapon->hasBullet);
  EXPECT_TRUE(weapon->name.empty());
  EXPECT_TRUE(weapon->bulletName.empty());
  const CBullet& bullet = weapon->bulletPrototype;
  EXPECT_EQ(bullet.velocity, Vec2(0, 150));
  EXPECT_EQ(bullet.size, IntPair(3, 3));
  EXPECT_EQ(bullet.drawOffset, IntPair(7, 7));
  EXPECT_EQ(bullet.damage, 1);
  EXPECT_NE(bullet.sheet, nullptr);
  // The prototype bullet is only a pattern, so it is neither alive nor collidable; each shot is a
  // separate record.
  EXPECT_EQ(bullet.alive, 0);
  EXPECT_EQ(bullet.collidable, 0);

  // The shot starts at the point given, in the weapon's group.
  fireWeapon(*weapon, Vec2(30, 40));
  ASSERT_EQ(colliderCount(kGroupEnemyShots), 1);
  auto* shot = colliderOwner<CBullet>(kGroupEnemyShots, 0);
  EXPECT_EQ(shot->pos, Vec2(30, 40));
  EXPECT_EQ(shot->velocity, Vec2(0, 150));
  EXPECT_EQ(weapon->reloadTimer, 0.5);
  releaseWeapon(weapon);

  EXPECT_EQ(createWeapon(game.screen, nullptr, kGroupPlayerShots), nullptr);
}

TEST_F(WeaponTest, FiresAtWholeFramesDroppingWhatTheTimerRanPastZero) {
  CWeapon* weapon = createWeapon(game.screen, addWeaponPrototype("gun", "player_iter0", 0.25), 1);
  ASSERT_NE(weapon, nullptr);
  // 0.256 s apart, not 0.25: the remainder is dropped at each shot.
  EXPECT_EQ(shotFrames(*weapon, 40, 0.016), (std::vector<int>{1, 17, 33}));
  releaseWeapon(weapon);
}

TEST_F(WeaponTest, AnUnknownBulletKindNeverFires) {
  // The capital P is enough to make the kind unknown. The weapon is still created, but hasBullet
  // stays false and no shot can come of it.
  CWeapon* weapon = createWeapon(game.screen, addWeaponPrototype("dud", "Player_iter0", 0.25), 1);
  ASSERT_NE(weapon, nullptr);
  EXPECT_FALSE(weapon->hasBullet);
  EXPECT_EQ(shotFrames(*weapon, 40, 0.016), std::vector<int>{});
  EXPECT_EQ(listLength(game.updateList), 0);
  releaseWeapon(weapon);
}

TEST_F(WeaponTest, EachShotPlaysTheFiringSoundExceptInTheDemo) {
  world.writeEffect("zap");
  const int32_t zap = loadEffect(game.sound, "zap");
  ASSERT_GE(zap, 0);
  const struct {
    const char* what;
    int32_t demoMode;
    int32_t firingSound;
    bool heard;
  } cases[] = {
      {"play", 0, zap, true},
      {"demo", -1, zap, false},
      {"a weapon without a sound", 0, -1, false},
      // Handle 0, which a weapon row without a firing sound keeps: the kit never issues it.
      {"a weapon whose row names no sound", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game.demoMode = c.demoMode;
    CWeapon* weapon =
        createWeapon(game.screen, addWeaponPrototype(c.what, "player_iter0", 0.25, c.firingSound),
                     kGroupPlayerShots);
    // Silence before the shot shows that a sound heard afterwards belongs to this case and not to
    // the one before.
    ASSERT_FALSE(world.hearsSound());
    fireWeapon(*weapon, Vec2(50, 100));
    EXPECT_EQ(world.hearsSound(), c.heard);
    releaseWeapon(weapon);
  }
}

}  // namespace
