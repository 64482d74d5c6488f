#include "game/play.h"

#include <charconv>
#include <string>

#include "base/scan_codes.h"
#include "director/director.h"
#include "game/game.h"
#include "game/game_over.h"
#include "game/level.h"
#include "game/machines.h"
#include "game/playfield.h"
#include "game/run_loop.h"
#include "gfx/platform.h"
#include "gfx/sprite_sheet.h"
#include "objects/controller.h"
#include "objects/option_formation.h"
#include "runtime/cursor.h"
#include "runtime/key_edges.h"

namespace {

// "Points:" and the score, built in one string that keeps its room from frame to frame.
void drawScoreLine(CGame& g) {
  static std::string line;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, g.score).ptr;
  line.assign("Points:");
  line.append(digits, end);
  drawText(g.screen, line, IntPair(0, 0));
}

}  // namespace

void enterPlay(CGame& g) {
  resetPlayfield(g);
  g.paused = 0;  // a pause left behind by Esc must not freeze the new game
  createShipAtStart(g);
  createController(g, "keyboard");
  addGameOverTrigger(g, g.player);
  loadLevel(g, g.level);
  hideMouse();
  g.demoMode = 0;
  if (g.levelMusic != -1) startMusic(g.sound, g.levelMusic);
  createOptionFormation(g, "circle_iter2");
  g.lastFrameTime = platTimer();
  g.gameEntered = -1;
}

void playFrame(CGame& g) {
  if (keyPressed(kScanP)) {
    // Pausing keeps the time since the last frame; resuming turns it back into a timer reading
    // shifted by the pause, so the pause never counts as frame time.
    g.paused = ~g.paused;
    g.lastFrameTime = platTimer() - g.lastFrameTime;
  }
  if (keyPressed(kScanEsc)) {
    g.gameEntered = 0;
    g.gameState = kGameDemo;
    g.menuEntered = 0;
    g.menuState = kMenuTitle;
  }
  updateFrameTime(g, g.paused);
  const bool running = g.paused != -1;
  if (running) {
    scheduleAttacks(g, g.frameDelta);
    advanceWorld(g);
  }
  drawWorld(g);
  drawScoreLine(g);
  if (running) sweepWorld(g);
}
