/*
 * Polls a fingerprint of the mods' folders and turns a change into a restart request, carrying the
 * play's position across the rebuild in resumeAt, where a negative value leaves the rebuilt game
 * in the menu.
 */
#include "game/mod_reload.h"

#include <cstdio>

#include "base/content_mods.h"
#include "game/game.h"
#include "game/machines.h"
#include "gfx/platform.h"

void noteModFiles(CGame& g) {
  g.modStamp = contentModsStamp();
  g.modPollTime = platTimer() + kModPollInterval;
}

void openCycle(CGame& g) {
  if (g.resumeAt < 0.0) return;
  g.menuState = kMenuNone;
  g.gameState = kGamePlay;
  g.gameEntered = 0;
}

void watchModFiles(CGame& g) {
  // A quit or a restart asked for in this frame goes as asked.
  if (g.quitRequested == -1 || g.restartRequested == -1) return;
  if (contentMods().empty() || platTimer() < g.modPollTime) return;
  g.modPollTime = platTimer() + kModPollInterval;
  const uint64_t stamp = contentModsStamp();
  if (stamp == g.modStamp) return;
  g.modStamp = stamp;
  const bool playing = g.gameState == kGamePlay && g.gameEntered != 0;
  // With playFrom at 30 the rebuilt play starts at 30 again; with playFrom negative it starts at
  // playTime.
  g.resumeAt = !playing ? -1.0 : g.playFrom >= 0.0 ? g.playFrom : g.playTime;
  g.restartRequested = -1;
  std::fputs("maruk: the mod's files changed: reloading\n", stderr);
}
