#include "objects/option_formation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "objects/option.h"
#include "objects/player.h"
#include "runtime/collision.h"
#include "support/world.h"

namespace {

double distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

class FormationTest : public testing::Test {
 protected:
  void SetUp() override { addWeaponPrototype("option_iter2", "option_iter2", 0.25); }

  // The demo's start: the ship at (83, 216), the options at (20, 16).
  void demoStart(int options) {
    ship = createPlayer(game);
    ship->pos = ship->nextPos = ship->hitPos = Vec2(83, 216);
    for (int i = 0; i < options; ++i) pods.push_back(createOption(game, "iter2", Vec2(20, 16)));
    formation = createOptionFormation(game, "circle_iter2");
  }

  // The point the options' corners circle: 2 px above the ship's centre, less half a pod.
  Vec2 circleCorner() const { return Vec2(ship->pos.x + 5 - 8, ship->pos.y + 5 - 8 - 2); }

  TestWorld world;
  CPlayer* ship = nullptr;
  std::vector<COption*> pods;
  COptionFormation* formation = nullptr;
};

TEST_F(FormationTest, CollectsTheOptionsThatExistAndRetiresTheOldFormation) {
  for (const char* name : {"circle", "Circle_iter2", ""}) {
    EXPECT_EQ(createOptionFormation(game, name), nullptr) << name;
  }
  EXPECT_EQ(listLength(game.updateList), 0);
  EXPECT_EQ(game.optionFormation, nullptr);

  demoStart(2);
  ASSERT_NE(formation, nullptr);
  EXPECT_EQ(formation->options, pods);
  EXPECT_EQ(formation->count, 2);
  EXPECT_EQ(game.optionFormation, formation);
  createOption(game, "iter2", Vec2(20, 16));  // too late for this formation
  EXPECT_EQ(formation->count, 2);

  COptionFormation* next = createOptionFormation(game, "circle_iter2");
  EXPECT_EQ(next->count, 3);
  EXPECT_EQ(formation->alive, 0);
  EXPECT_EQ(game.optionFormation, next);
  world.frame(0.016);
  EXPECT_EQ(listLength(game.updateList), 1);

  // One that died earlier in the frame is freed at its end, so it is left out.
  createOption(game, "iter2", Vec2(20, 16))->alive = 0;
  EXPECT_EQ(createOptionFormation(game, "circle_iter2")->count, 3);
}

TEST_F(FormationTest, ThreeOptionsSpreadEvenlyOnTheTurningCircle) {
  demoStart(3);
  circleLayout(formation, 0.25);  // a quarter turn: the first one is straight below the centre
  EXPECT_EQ(formation->phase, 0.25);
  const Vec2 centre = circleCorner();
  EXPECT_NEAR(pods[0]->target.x, centre.x, 1e-9);
  EXPECT_NEAR(pods[0]->target.y, centre.y + 24, 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(distance(pods[i]->target, centre), 24, 1e-9);
    // A third of a turn on: clockwise on screen, the next one sits up and to the left.
    const Vec2 after = pods[(i + 1) % 3]->target;
    EXPECT_NEAR(distance(pods[i]->target, after), 24 * std::sqrt(3.0), 1e-9);
  }
  EXPECT_LT(pods[1]->target.x, centre.x);
  EXPECT_LT(pods[1]->target.y, centre.y);
}

TEST_F(FormationTest, OptionsFlyIn64PixelsAFrameThenHoldTheirPlacesExactly) {
  demoStart(3);
  std::vector<bool> landed(pods.size(), false);
  int steps = 0;
  for (int frame = 0; frame < 30; ++frame) {
    std::vector<Vec2> before;
    for (COption* pod : pods) before.push_back(pod->pos);
    world.frame(0.016);
    for (size_t i = 0; i < pods.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "frame " << frame << ", option " << i);
      const double away = distance(before[i], pods[i]->target);
      if (away < 64) {
        EXPECT_EQ(pods[i]->pos, pods[i]->target);
        landed[i] = true;
        continue;
      }
      // Once in place the turning circle never outruns it.
      EXPECT_FALSE(landed[i]);
      ++steps;
      EXPECT_NEAR(distance(before[i], pods[i]->pos), 64, 1e-9);
      EXPECT_NEAR(distance(before[i], pods[i]->pos) + distance(pods[i]->pos, pods[i]->target), away,
                  1e-9);
    }
  }
  // About 200 px to cover from (20, 16): two or three whole steps each, then on the circle.
  EXPECT_GE(steps, 2 * 3);
  for (size_t i = 0; i < pods.size(); ++i) {
    EXPECT_TRUE(landed[i]);
    EXPECT_NEAR(distance(pods[i]->pos, circleCorner()), 24, 1e-9);
  }
}

TEST_F(FormationTest, AShotDownOptionIsDroppedAndTheRestSpreadOverTheCircle) {
  demoStart(3);
  for (int frame = 0; frame < 10; ++frame) world.frame(0.016);
  pods[1]->armor = 1;
  CBullet* shot = makeBulletPrototype(game.screen, "enemy_iter0");
  spawnBullet(*shot, Vec2(pods[1]->nextPos.x + 6, pods[1]->nextPos.y + 4), kGroupEnemyShots);
  delete shot;
  world.frame(0.016);
  EXPECT_EQ(pods[1]->collidable, 0);
  int32_t poppedOptions = 0;
  for (const CParticleBurst* burst : bursts()) poppedOptions += burst->particleCount == 400;
  EXPECT_EQ(poppedOptions, 1);
  EXPECT_EQ(formation->count, 3);  // still drawn this frame; dropped by the next update

  world.frame(0.016);
  ASSERT_EQ(formation->count, 2);
  EXPECT_EQ(formation->options[0], pods[0]);
  EXPECT_EQ(formation->options[1], pods[2]);
  EXPECT_EQ(listLength(game.drawList), 1 + 2);  // the ship and the two left
  EXPECT_EQ(colliderCount(kGroupOptions), 2);
  // Laid out before the drop, the two spread over the circle from the next frame on.
  world.frame(0.016);
  const Vec2 centre = circleCorner();
  EXPECT_NEAR(distance(pods[0]->target, pods[2]->target), 48, 1e-9);
  EXPECT_NEAR(distance(pods[0]->target, centre), 24, 1e-9);
}

TEST_F(FormationTest, OptionsFireWithTheShipButReloadRegardless) {
  demoStart(3);
  ship->firing = -1;
  world.frame(0.016);
  EXPECT_EQ(colliderCount(kGroupPlayerShots), 3);
  // Not firing for 0.32 s: the shots fly off the top and no new ones come.
  ship->firing = 0;
  int32_t last = colliderCount(kGroupPlayerShots);
  for (int frame = 0; frame < 20; ++frame) {
    world.frame(0.016);
    EXPECT_LE(colliderCount(kGroupPlayerShots), last);
    last = colliderCount(kGroupPlayerShots);
  }
  ASSERT_EQ(last, 0);
  // The reload ran all the while, so the next volley comes at once.
  ship->firing = -1;
  world.frame(0.016);
  EXPECT_EQ(colliderCount(kGroupPlayerShots), 3);
}

TEST_F(FormationTest, WithoutAShipOrOptionsItHoldsStill) {
  for (int i = 0; i < 2; ++i) pods.push_back(createOption(game, "iter2", Vec2(20 + 30 * i, 16)));
  formation = createOptionFormation(game, "circle_iter2");
  for (int frame = 0; frame < 5; ++frame) world.frame(0.016);
  EXPECT_EQ(formation->phase, 0);
  EXPECT_EQ(pods[0]->pos, Vec2(20, 16));
  EXPECT_EQ(pods[1]->pos, Vec2(50, 16));

  // With no options left a formation does nothing, even once there is a ship.
  for (COption* pod : pods) onOptionHit(pod, kGroupEnemyShots, 2500);
  world.frame(0.016);
  EXPECT_EQ(formation->count, 0);
  EXPECT_TRUE(formation->options.empty());
  ship = createPlayer(game);
  for (int frame = 0; frame < 5; ++frame) world.frame(0.016);
  EXPECT_EQ(formation->phase, 0);
}

}  // namespace
