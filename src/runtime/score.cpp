#include "runtime/score.h"

#include <algorithm>

#include "game/game.h"

void addScore(int32_t points) {
  // A data file may give any points: the score stops at the ends of its range.
  const int64_t sum = int64_t{game.score} + points;
  game.score = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
