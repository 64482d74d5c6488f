#include "game/play.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/load_pulse.h"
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
#include "runtime/object_list.h"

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

// A step of the skip ahead: about a frame of the running game.
constexpr double kSkipStep = 0.0125;

// Plays the level's first seconds without a ship: the map scrolls, the director launches its
// waves and they fly, in steps of a frame, silently. With no ship yet there is nothing to hit,
// so the play can neither end nor score while it is skipped. The draw walk runs too, since the
// objects take the positions they are drawn at then, but into a layer of one pixel: nothing of
// it is shown, and it costs next to nothing.
void skipAhead(CGame& g, double seconds) {
  const int32_t demo = g.demoMode;
  g.demoMode = -1;
  PlatImage* nowhere = platCreateImage(1, 1, 0);
  PlatImage* main = g.screen.mainLayer;
  PlatImage* sprites = g.screen.spriteLayer;
  PlatImage* shadows = g.screen.shadowLayer;
  if (nowhere) g.screen.mainLayer = g.screen.spriteLayer = g.screen.shadowLayer = nowhere;
  const auto steps = static_cast<int64_t>(std::ceil(seconds / kSkipStep));
  for (int64_t i = 0; i < steps; ++i) {
    g.frameDelta = std::min(kSkipStep, seconds - static_cast<double>(i) * kSkipStep);
    scheduleAttacks(g, g.frameDelta);
    advanceWorld(g);
    if (nowhere) runDraw(g.drawList);
    sweepWorld(g);
    loadPulse();  // an hour of level takes seconds: a quit must still be heard
  }
  g.screen.mainLayer = main;
  g.screen.spriteLayer = sprites;
  g.screen.shadowLayer = shadows;
  platDestroyImage(nowhere);
  g.demoMode = demo;
}

}  // namespace

void enterPlay(CGame& g) {
  resetPlayfield(g);
  g.paused = 0;  // a pause left behind by Esc must not freeze the new game
  // A cycle rebuilt for changed mod files starts where the last one was, else --at; once. It is
  // the same play again: its director starts from where that play's started.
  const double from = g.resumeAt >= 0.0 ? g.resumeAt : g.playFrom;
  if (g.resumeAt >= 0.0) g.director.attackTimer = g.playOpenTimer;
  g.playOpenTimer = g.director.attackTimer;
  g.resumeAt = -1.0;
  g.playTime = from > 0.0 ? from : 0.0;
  if (from > 0.0) {
    loadLevel(g, g.level);
    skipAhead(g, from);
  }
  createShipAtStart(g);
  createController(g, "keyboard");
  addGameOverTrigger(g, g.player);
  if (from <= 0.0) loadLevel(g, g.level);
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
    g.playTime += g.frameDelta;
  }
  drawWorld(g);
  drawScoreLine(g);
  if (running) sweepWorld(g);
}
