#include "director/director.h"

#include <cmath>

#include "data/attack_words.h"
#include "director/attack.h"
#include "game/game.h"
#include "gfx/platform.h"

namespace {

// The wait after a wave is out, and the wait when there was nothing to launch.
constexpr double kPauseBetweenAttacks = 3.0;

}  // namespace

void setAiSettings(CDirector& director, const std::string& difficulty, const std::string& boss,
                   const std::string& enemies, const std::string& words) {
  director.difficulty = difficulty;
  director.boss = boss;
  director.enemies = enemies;
  // Two spaces in a row give an empty name; the scheduler copes with names that match nothing.
  director.words = splitFields(words, " ");
}

void scheduleAttacks(CGame& g, double dt) {
  CDirector& director = g.director;
  director.attackTimer -= dt;
  if (director.attackTimer > 0.0) return;
  const auto count = static_cast<int64_t>(director.words.items.size());
  if (count == 0) {
    // No map has been read: nothing to send, ask again later.
    director.attackTimer = kPauseBetweenAttacks;
    return;
  }
  int64_t i = static_cast<int64_t>(std::floor(platRandom() * static_cast<double>(count)));
  if (i >= count) i = count - 1;
  const CAttackWord* attack = launchAttack(g, director.words.items[static_cast<size_t>(i)]);
  if (!attack) {
    // A misspelt or empty name: skip this launch.
    director.attackTimer = kPauseBetweenAttacks;
    return;
  }
  director.attackTimer = attack->numEnemies * attack->spawnDelay + kPauseBetweenAttacks;
}
