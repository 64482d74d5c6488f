#include "game/play.h"

#include <string>

#include "director/director.h"
#include "game/game.h"
#include "game/level.h"
#include "game/run_loop.h"
#include "gfx/platform.h"
#include "objects/body.h"
#include "objects/controller.h"
#include "objects/option_formation.h"
#include "objects/player.h"
#include "runtime/cursor.h"
#include "runtime/key_edges.h"
#include "runtime/trigger.h"

namespace {

constexpr int32_t kScanEsc = 1;
constexpr int32_t kScanP = 25;
const Vec2 kStart(83, 216);

}  // namespace

void enterPlay() {
  resetPlayfield(game);
  game.player = createPlayer();
  game.player->pos = game.player->nextPos = game.player->hitPos = kStart;
  createController("keyboard");
  addGameOverTrigger(game.player);
  loadLevel(game.level);
  hideMouse();
  game.demoMode = 0;
  if (game.levelMusic != -1) startMusic(game.sound, game.levelMusic);
  createOptionFormation("circle_iter2");
  game.lastFrameTime = platTimer();
  game.gameEntered = -1;
}

void playFrame() {
  if (keyPressed(kScanP)) {
    // Pausing keeps the time since the last frame; resuming turns it back into a timer reading
    // shifted by the pause, so the pause never counts as frame time.
    game.paused = ~game.paused;
    game.lastFrameTime = platTimer() - game.lastFrameTime;
  }
  if (keyPressed(kScanEsc)) {
    game.gameEntered = 0;
    game.gameState = 1;
    game.menuEntered = 0;
    game.menuState = 1;
  }
  updateFrameTime(game, game.paused);
  const bool running = game.paused != -1;
  if (running) {
    scheduleAttacks(game.director, game.frameDelta);
    runUpdate(game.updateList, game.frameDelta);
    runUpdate(game.lateUpdateList, game.frameDelta);
    stepParticles(game.particles, game.frameDelta);
    updateCrossfade(game.sound, game.frameDelta);
  }
  runDraw(game.drawList);
  drawParticles(game.particles, game.screen.spriteLayer);
  drawTextAt("Points:" + std::to_string(game.score), IntPair(0, 0));
  if (running) {
    kindSweep(game.kindRegistry);
    runRelease(game.releaseList);
  }
}
