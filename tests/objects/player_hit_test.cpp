/*
 * Runs onPlayerHit on bare CPlayer records, with no world, and compares shield and armor after one
 * blow.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "objects/player.h"

namespace {

TEST(PlayerHit, TheShieldTakesTheBlowFirstThenTheArmorDownToTheEndOfItsRange) {
  const struct {
    int32_t shield, armor, damage;
    int32_t shieldAfter, armorAfter;
  } cases[] = {
      {10, 10, 4, 6, 10},
      {3, 10, 50, 0, 10},  // what the shield cannot absorb is lost
      {0, 10, 4, 0, 6},
      {0, 2, 5, 0, -3},
      {0, -2147483637, 2147483647, 0, INT32_MIN},
      {0, INT32_MIN, 1, 0, INT32_MIN},
      {0, 5, INT32_MIN, 0, INT32_MAX},
  };
  // The fifth row would reach -4294967284 and stops at INT32_MIN; in the last, subtracting
  // INT32_MIN raises armor to the upper limit.
  for (const auto& c : cases) {
    CPlayer ship;
    ship.shield = c.shield;
    ship.armor = c.armor;
    onPlayerHit(&ship, 3, c.damage);
    EXPECT_EQ(ship.shield, c.shieldAfter) << c.shield << " " << c.armor << " " << c.damage;
    EXPECT_EQ(ship.armor, c.armorAfter) << c.shield << " " << c.armor << " " << c.damage;
  }
}

}  // namespace
