#include "runtime/score.h"

#include <gtest/gtest.h>

#include "game/game.h"

namespace {

TEST(ScoreTest, AddsPointsOfAnySign) {
  game.score = 120;
  struct Case {
    int32_t points, after;
  };
  for (const Case& c : {Case{0, 120}, Case{30, 150}, Case{-200, -50}, Case{0, -50}}) {
    addScore(c.points);
    EXPECT_EQ(game.score, c.after) << c.points;
  }
  game.score = 0;
}

}  // namespace
