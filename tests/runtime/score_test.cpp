/*
 * Checks that addScore adds signed points to the global game.score and stops at the int32_t limits
 * instead of wrapping.
 */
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

TEST(ScoreTest, StopsAtTheEndsOfItsRange) {
  game.score = 0;
  struct Case {
    int32_t points, after;
  };
  // Each case starts from the score the last one left, so their order matters: INT32_MAX - 5 plus
  // INT32_MIN gives -6.
  for (const Case& c : {Case{INT32_MAX, INT32_MAX}, Case{INT32_MAX, INT32_MAX},
                        Case{-5, INT32_MAX - 5}, Case{INT32_MIN, -6}, Case{INT32_MIN, INT32_MIN},
                        Case{INT32_MIN, INT32_MIN}, Case{7, INT32_MIN + 7}}) {
    addScore(c.points);
    EXPECT_EQ(game.score, c.after) << c.points;
  }
  game.score = 0;
}

}  // namespace
