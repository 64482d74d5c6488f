/*
 * Runs the demo: enterDemo rebuilds the world once, then demoFrame adds enemies on a timer and
 * updates, draws and sweeps the world.
 */
#include "game/demo.h"

#include "game/game.h"
#include "game/level.h"
#include "game/playfield.h"
#include "game/run_loop.h"
#include "gfx/platform.h"
#include "objects/controller.h"
#include "objects/enemy.h"
#include "objects/option.h"
#include "objects/option_formation.h"

namespace {

const Vec2 kSpawnOffset(0, -32);
constexpr double kSpawnInterval = 0.3;

// Timer reading of the next pair; 0 when the process starts and never reset.
double nextSpawnTime = 0.0;

// The random number is drawn before the spawn, so one is used up even when no enemy comes back.
void spawnWithRandomReload(CGame& g, const char* path) {
  const double reload = platRandom();
  if (CEnemy* enemy = spawnEnemy(g, "iter0", path, kSpawnOffset)) {
    enemy->weapon.reloadTimer = reload;
  }
}

}  // namespace

void enterDemo(CGame& g) {
  resetPlayfield(g);
  g.paused = 0;  // leaving play with Esc while paused ends the pause too
  createShipAtStart(g);
  loadLevel(g, g.level);
  for (int i = 0; i < 3; ++i) createOption(g, "iter2", Vec2(20, 16));
  createController(g, "demo");
  createOptionFormation(g, "circle_iter2");
  // Read after loadLevel, so the time spent loading lies before this reading, not between it and
  // the first frame.
  g.lastFrameTime = platTimer();
  g.gameEntered = -1;
  g.demoMode = -1;
}

void demoFrame(CGame& g) {
  if (platTimer() > nextSpawnTime) {
    nextSpawnTime = platTimer() + kSpawnInterval;
    spawnWithRandomReload(g, "path25");
    spawnWithRandomReload(g, "path27");
  }
  updateFrameTime(g, g.paused);
  advanceWorld(g);
  drawWorld(g);
  sweepWorld(g);
}
