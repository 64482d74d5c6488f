#include "runtime/score.h"

#include "game/game.h"

void addScore(int32_t points) {
  game.score += points;
}
