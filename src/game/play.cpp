#include "game/play.h"

#include <charconv>
#include <string>

#include "director/director.h"
#include "game/game.h"
#include "game/level.h"
#include "game/playfield.h"
#include "game/run_loop.h"
#include "gfx/platform.h"
#include "gfx/scan_codes.h"
#include "objects/body.h"
#include "objects/controller.h"
#include "objects/option_formation.h"
#include "runtime/cursor.h"
#include "runtime/key_edges.h"
#include "runtime/trigger.h"

namespace {

// "Points:" and the score, built in one string that keeps its room from frame to frame.
void drawScoreLine() {
  static std::string line;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, game.score).ptr;
  line.assign("Points:");
  line.append(digits, end);
  drawTextAt(line, IntPair(0, 0));
}

}  // namespace

void enterPlay() {
  resetPlayfield(game);
  game.paused = 0;  // a pause left behind by Esc must not freeze the new game
  createShipAtStart(game);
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
    advanceWorld(game);
  }
  drawWorld(game);
  drawScoreLine();
  if (running) sweepWorld(game);
}
