/*
 * Places a new ship and runs a frame's steps over the lists, particles and sound that CGame holds.
 */
#include "game/playfield.h"

#include "game/game.h"
#include "objects/player.h"

CPlayer* createShipAtStart(CGame& g) {
  g.player = createPlayer(g);
  const Vec2 start(83, 216);
  // All three positions are set together so that none keeps the value createPlayer gave.
  g.player->pos = g.player->nextPos = g.player->hitPos = start;
  return g.player;
}

void advanceWorld(CGame& g) {
  runUpdate(g.updateList, g.frameDelta);
  runUpdate(g.lateUpdateList, g.frameDelta);
  stepParticles(g.particles, g.frameDelta);
  updateCrossfade(g.sound, g.frameDelta);
}

void drawWorld(CGame& g) {
  runDraw(g.drawList);
  drawParticles(g.particles, g.screen.spriteLayer);
}

void sweepWorld(CGame& g) {
  kindSweep(g.kindRegistry);
  runRelease(g.releaseList);
}
