/*
 * Drives the player's ship through its controllers and checks movement, firing, damage and
 * registration. A controller's steer function, for the keyboard or the demo, sets the ship's
 * nextPos and firing; the ship's update then sets hitPos and tilt and fires, and drawing brings
 * pos up to date. Some tests call updateController or updatePlayer directly to see one step,
 * others run whole frames of the world. Keys, time and random numbers come from the script
 * platform, so the results can be worked out exactly.
 */
#include "objects/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/controller.h"
#include "objects/option_formation.h"
#include "platform/script/script.h"
#include "runtime/collision.h"
#include "support/world.h"

namespace {

// Key codes as scriptSetKey takes them: four for steering and one for firing.
constexpr int32_t kLeft = 75, kRight = 77, kUp = 72, kDown = 80, kZ = 44;

class PlayerTest : public testing::Test {
 protected:
  // Sets all three positions alike, since they are read for different things: steering and shots
  // start from pos, while nextPos and hitPos are where the ship is going. Call it before
  // createController, which ties the controller to the current ship.
  CPlayer* shipAt(Vec2 at) {
    CPlayer* ship = createPlayer(game);
    ship->pos = ship->nextPos = ship->hitPos = at;
    return ship;
  }

  TestWorld world;
};

TEST_F(PlayerTest, IsRegisteredToLiveUntilThePlayfieldIsReset) {
  addWeaponPrototype("player_iter0", "player_iter0", 0.25);
  CPlayer* ship = createPlayer(game);
  EXPECT_EQ(game.player, ship);
  EXPECT_EQ(ship->weaponCount, 1);
  EXPECT_EQ(ship->weapons[0].bulletGroup, kGroupPlayerShots);
  EXPECT_TRUE(ship->weapons[0].hasBullet);
  ASSERT_EQ(colliderCount(kGroupPlayer), 1);
  const CCollider* collider = game.collisionGroups.entries[kGroupPlayer][0];
  EXPECT_EQ(collider->hitPos, &ship->hitPos);
  EXPECT_EQ(collider->alive, &ship->alive);
  EXPECT_EQ(collider->value, 1000);
  // The ship has no update entry of its own; one appears when a controller is created.
  EXPECT_EQ(listLength(game.updateList), 0);

  // Its own flag only takes it off the screen; the record stays until the reset.
  ship->alive = 0;
  world.frame(0.016);
  EXPECT_EQ(listLength(game.drawList), 0);
  EXPECT_EQ(listLength(game.releaseList), 1);
  EXPECT_EQ(findPlayerShip(), ship);
}

// One steering step: the keys held, the start, the time step, and the expected place and tilt. In
// the cases tilt is 0 when x does not change, 1 when the ship goes left and 2 when it goes right.
struct SteerCase {
  const char* what;
  std::vector<int32_t> keys;
  Vec2 from;
  double dt;
  Vec2 to;
  int32_t tilt;
};

TEST_F(PlayerTest, TheKeyboardSteersWithinTheBox) {
  // A diagonal step is 3.535 pixels on each axis, against 5 for a straight one (250 a second for
  // 0.02 s), so going diagonally is not faster. At the right edge 160 + 2.5 would give 162.5 and
  // is held at 161.
  const double diagonal = 176.75 * 0.02;
  const SteerCase cases[] = {
      {"left and right cancel", {kLeft, kRight}, {80, 100}, 0.02, {80, 100}, 0},
      {"so up is not diagonal", {kLeft, kRight, kUp}, {80, 100}, 0.02, {80, 95}, 0},
      {"up and down cancel", {kUp, kDown, kRight}, {80, 100}, 0.02, {85, 100}, 2},
      {"up and left", {kUp, kLeft}, {80, 100}, 0.02, {80 - diagonal, 100 - diagonal}, 1},
      {"down and right", {kDown, kRight}, {80, 100}, 0.02, {80 + diagonal, 100 + diagonal}, 2},
      {"left edge", {kLeft}, {5, 100}, 0.02, {5, 100}, 0},
      {"right edge", {kRight}, {160, 100}, 0.01, {161, 100}, 2},
      {"top edge", {kUp}, {80, 10}, 0.02, {80, 9}, 0},
      {"bottom edge", {kDown}, {80, 223}, 0.02, {80, 224}, 0},
  };
  for (const SteerCase& c : cases) {
    SCOPED_TRACE(c.what);
    CPlayer* ship = shipAt(c.from);
    CController* controller = createController(game, "keyboard");
    ASSERT_NE(controller, nullptr);
    // Held keys outlast a case, so those of the previous one must be let go first.
    scriptReleaseAllKeys();
    for (int32_t key : c.keys) scriptSetKey(key, true);
    updateController(controller, c.dt);
    EXPECT_DOUBLE_EQ(ship->nextPos.x, c.to.x);
    EXPECT_DOUBLE_EQ(ship->nextPos.y, c.to.y);
    EXPECT_EQ(ship->hitPos, ship->nextPos);
    EXPECT_EQ(ship->tilt, c.tilt);
    EXPECT_EQ(ship->firing, 0);
  }
}

TEST_F(PlayerTest, HoldingZFiresAtOnceAndTheReloadRunsOnlyWhileHeld) {
  addWeaponPrototype("player_iter0", "player_iter0", 0.25);
  shipAt(Vec2(83, 216));
  createController(game, "keyboard");
  // A shot fired this frame starts at (pos.x + 4, pos.y - 18) and has made its first move.
  const Vec2 freshShot(87, 198 - 800 * 0.016);
  std::vector<int> shots;
  for (int frame = 1; frame <= 50; ++frame) {
    // Held for 5 frames, released for 26, held again: the 0.186 s left on the timer run down
    // only in held frames, 12 more of them.
    scriptSetKey(kZ, frame <= 5 || frame >= 32);
    world.frame(0.016);
    // Older shots are in the same group, so a new one is told apart by its exact place; the ship
    // must stay still for this to work.
    for (int32_t slot = 0; slot < colliderCount(kGroupPlayerShots); ++slot) {
      if (colliderOwner<CBullet>(kGroupPlayerShots, slot)->pos == freshShot) shots.push_back(frame);
    }
  }
  // Frame 1 sets the timer to 0.25 and frames 2 to 5 take off 0.064. Frames 32 to 43 take off
  // 0.192, which is the first time the remaining 0.186 is used up.
  EXPECT_EQ(shots, (std::vector<int>{1, 43}));
}

TEST_F(PlayerTest, ShootsFromWhereItWasLastDrawn) {
  addWeaponPrototype("player_iter0", "player_iter0", 0.25);
  CPlayer* ship = shipAt(Vec2(83, 216));
  ship->nextPos = Vec2(100, 150);  // steered elsewhere this frame
  // Set by hand because no controller runs here; updatePlayer fires when it sees this.
  ship->firing = -1;
  updatePlayer(ship, 0.016);
  EXPECT_EQ(ship->hitPos, Vec2(100, 150));
  // The tilt comes from nextPos.x being right of pos.x, 100 against 83, while the shot below still
  // leaves from the old pos.
  EXPECT_EQ(ship->tilt, 2);
  ASSERT_EQ(colliderCount(kGroupPlayerShots), 1);
  EXPECT_EQ(colliderOwner<CBullet>(kGroupPlayerShots, 0)->pos, Vec2(87, 198));
}

TEST_F(PlayerTest, WithoutItsWeaponTheShipFliesButCannotFire) {
  CPlayer* ship = shipAt(Vec2(83, 216));
  createController(game, "keyboard");
  EXPECT_EQ(ship->weaponCount, 0);
  scriptSetKey(kZ, true);
  scriptSetKey(kUp, true);
  for (int i = 0; i < 20; ++i) world.frame(0.016);
  // firing only records the request, so it is set even with no weapon to answer it.
  EXPECT_EQ(ship->firing, -1);
  // At 4 pixels a frame, 20 frames carry the ship about 80 pixels up, which leaves some slack over
  // the 70 asked for.
  EXPECT_LT(ship->pos.y, 216 - 70);
  EXPECT_EQ(colliderCount(kGroupPlayerShots), 0);
}

TEST_F(PlayerTest, TheShieldTakesHitsFirstAndLosesTheExcess) {
  CPlayer* ship = createPlayer(game);
  ship->shield = 3;
  onPlayerHit(ship, kGroupEnemyShots, 5);
  // Of the 5 points the shield absorbs 3, and the other 2 are dropped instead of reaching the
  // armor.
  EXPECT_EQ(ship->shield, 0);
  EXPECT_EQ(ship->armor, 10);
  onPlayerHit(ship, kGroupEnemyShots, 5);
  EXPECT_EQ(ship->shield, 0);
  EXPECT_EQ(ship->armor, 5);
  onPlayerHit(ship, kGroupEnemies, 1000);
  // Armor may go far below zero; it does not stop there as an option's does.
  EXPECT_EQ(ship->armor, -995);
}

TEST(PlayerHit, ArmorStopsAtTheEndsOfItsRange) {
  // Enemies deal their own armor, which a data file may set to anything.
  const struct {
    int32_t armor, damage, after;
  } cases[] = {
      {-2147483637, 2147483647, INT32_MIN},
      {INT32_MIN, 1, INT32_MIN},
      {5, INT32_MIN, INT32_MAX},
  };
  // Negative damage adds armor: 5 less INT32_MIN would be 2147483653, one of the results that does
  // not fit in 32 bits.
  for (const auto& c : cases) {
    CPlayer ship;
    ship.shield = 0;
    ship.armor = c.armor;
    onPlayerHit(&ship, kGroupEnemies, c.damage);
    EXPECT_EQ(ship.armor, c.after) << c.armor << " " << c.damage;
  }
}

TEST_F(PlayerTest, ControllersAreChosenByExactNameAndANewOneRetiresTheOld) {
  CPlayer* ship = createPlayer(game);
  for (const char* name : {"Keyboard", "DEMO", "", "mouse"}) {
    EXPECT_EQ(createController(game, name), nullptr) << name;
  }
  EXPECT_EQ(listLength(game.updateList), 0);
  EXPECT_EQ(game.controller, nullptr);

  CController* keyboard = createController(game, "keyboard");
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->steer, steerKeyboard);
  EXPECT_EQ(keyboard->ship, ship);
  CController* demo = createController(game, "demo");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->steer, steerDemo);
  EXPECT_EQ(keyboard->alive, 0);
  EXPECT_EQ(demo->alive, -1);
  EXPECT_EQ(game.controller, demo);
  // Retiring only clears the old controller's flag; its entry leaves the update list when a frame
  // runs.
  world.frame(0.016);
  EXPECT_EQ(listLength(game.updateList), 1);
}

TEST_F(PlayerTest, TheDemoSwaysAroundWhereTheShipWasDrawn) {
  CPlayer* ship = shipAt(Vec2(83, 100));
  CController* demo = createController(game, "demo");
  scriptSetTime(1000.5);
  // The order matters: the first two numbers go into y and the last two into x, as the expected
  // values show.
  scriptQueueRandom({0.1, 0.2, 0.3, 0.4});
  ship->pos = Vec2(80, 120);  // drawn there, whatever the target was
  updateController(demo, 0.016);
  const double t = 1000.5;
  const double wobble = std::sin(11 * t) / 4;
  EXPECT_DOUBLE_EQ(ship->nextPos.y, 120 + 0.1 / 4 - std::cos(0.2 + 5 * t) / 2 - 0.125);
  EXPECT_DOUBLE_EQ(ship->nextPos.x, 80 + 0.3 / 2 - std::sin(0.4 + 4 * t) - 0.25 - wobble * wobble);
  EXPECT_EQ(ship->firing, -1);
}

TEST_F(PlayerTest, TheDemoShipNeverLeavesItsBox) {
  CPlayer* ship = shipAt(Vec2(83, 216));
  createController(game, "demo");
  double minX = ship->pos.x, maxX = minX, minY = ship->pos.y, maxY = minY;
  // Covers 80 seconds of game time; the ASSERT checks end the test at the first frame outside the
  // box.
  for (int frame = 0; frame < 5000; ++frame) {
    world.frame(0.016);
    ASSERT_GE(ship->pos.x, 5) << frame;
    ASSERT_LE(ship->pos.x, 161) << frame;
    ASSERT_GE(ship->pos.y, 9) << frame;
    ASSERT_LE(ship->pos.y, 224) << frame;
    minX = std::min(minX, ship->pos.x);
    maxX = std::max(maxX, ship->pos.x);
    minY = std::min(minY, ship->pos.y);
    maxY = std::max(maxY, ship->pos.y);
  }
  // It wanders rather than sitting in a corner.
  EXPECT_GT(maxX - minX, 20);
  EXPECT_GT(maxY - minY, 20);
}

}  // namespace
