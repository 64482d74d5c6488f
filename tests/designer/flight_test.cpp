#include "flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "objects/enemy.h"
#include "paths/path_node.h"
#include "session.h"
#include "support/temp_dir.h"

namespace {

class FlightTest : public testing::Test {
 protected:
  void SetUp() override {
    openSession(0);
    gun_.bulletName = "enemy_iter0";
    enemy_.size = IntPair(20, 10);
    enemy_.armor = 1;
    enemy_.maxVelocity = 120.0;
    enemy_.acceleration = 400.0;
    enemy_.weaponPrototype = &gun_;
    path_ = parsePath(
        "node\n\tname=1\n\tx=40\n\ty=-20\n"
        "node\n\tname=2\n\tx=100\n\ty=100\n\tfire=true\n"
        "node\n\tname=3\n\tx=40\n\ty=260\n");
  }
  void TearDown() override {
    closeSession();
    freePath(path_);
  }

  TempDir dir_;  // the bullets' sheet is looked for, and not found, in here
  CWeapon gun_;
  CEnemy enemy_;
  CPathNode* path_ = nullptr;
};

TEST_F(FlightTest, FollowsTheGamesEnemyFromSpawnToTheEnd) {
  constexpr double kFrame = 0.01;
  const CFlight flight = traceFlight(enemy_, path_, kFrame, 30.0);
  ASSERT_EQ(flight.finished, -1);
  // The top-left starts on the first node, so the centre starts half a box off it.
  ASSERT_FALSE(flight.centres.empty());
  EXPECT_EQ(flight.centres.front().x, 50.0);
  EXPECT_EQ(flight.centres.front().y, -15.0);

  ASSERT_EQ(flight.reached.size(), 3u);
  const CPathNode* expected[] = {path_, path_->next, path_->next->next};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(flight.reached[i].node, expected[i]) << i;
  EXPECT_EQ(flight.reached[0].time, kFrame);
  // The second node is reached by the clock the game sets at the first: 110 % of the straight
  // flight from the centre, counted down frame by frame.
  const double clock = std::hypot(100.0 - 50.0, 100.0 + 15.0) / 120.0 * 1.1;
  EXPECT_GE(flight.reached[1].time, kFrame + clock - 1e-9);
  EXPECT_LE(flight.reached[1].time, kFrame + clock + kFrame + 1e-9);

  // One order, one shot, from the middle of the bottom edge drawn in the frame before.
  ASSERT_EQ(flight.shots.size(), 1u);
  const auto before = static_cast<size_t>(std::lround(flight.reached[1].time / kFrame)) - 1;
  EXPECT_DOUBLE_EQ(flight.shots[0].x, flight.centres[before].x - 1.0);
  EXPECT_DOUBLE_EQ(flight.shots[0].y, flight.centres[before].y + 5.0);
  // The enemy leaves in the update after the last node.
  EXPECT_NEAR(flight.time, flight.reached[2].time + kFrame, 1e-9);
}

TEST_F(FlightTest, AnEnemyThatCannotFlyIsStillThereAtTheLimit) {
  enemy_.maxVelocity = 0.0;
  const CFlight flight = traceFlight(enemy_, path_, 0.02, 2.0);
  EXPECT_EQ(flight.finished, 0);
  EXPECT_NEAR(flight.time, 2.0, 1e-9);
  EXPECT_EQ(flight.reached.size(), 1u);
  EXPECT_EQ(flight.centres.back().y, flight.centres.front().y);
}

}  // namespace
