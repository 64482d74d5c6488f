#include "game/run_loop.h"

#include <cstdio>
#include <new>
#include <vector>

#include "base/playfield_size.h"
#include "base/scan_codes.h"
#include "data/attack_words.h"
#include "data/class_registry.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "game/machines.h"
#include "game/mod_reload.h"
#include "game/replay.h"
#include "gfx/platform.h"
#include "runtime/key_edges.h"

namespace {

// Dark red through orange and yellow to white; index 0 is never shown.
const std::vector<uint32_t> kExplosionPalette = {0xFF3C0000, 0xFF3C0000, 0xFF790000, 0xFFA4320F,
                                                 0xFFF26522, 0xFFFBAF5D, 0xFFFFF799, 0xFFFFFFFF};

// Drops every entry of every list; only the release list calls its owners, last, once nothing
// else refers to them.
void emptyObjectLists(CGame& g) {
  listClear(g.updateList);
  listClear(g.drawList);
  kindClear(g.kindRegistry);
  listClear(g.lateUpdateList);
  releaseAll(g.releaseList);
}

void forgetObjects(CGame& g) {
  g.levelMusic = 0;
  g.controller = nullptr;
  g.optionFormation = nullptr;
  g.levelMap = nullptr;
  g.player = nullptr;
}

}  // namespace

int32_t runGame() {
  // The loaders and what the game can go without (a burst, the particle canvas, the quit watch)
  // deal with short memory themselves; anywhere else the game cannot go on.
  try {
    game.restartRequested = -1;
    while (game.restartRequested != 0) {
      // A held Ctrl+F4 must restart only once.
      while (held(kScanCtrl) && held(kScanF4)) {
      }
      if (!beginCycle(game)) return 0;
      while (game.quitRequested != -1 && game.restartRequested != -1) runFrame(game);
      releaseGame(game);
    }
  } catch (const std::bad_alloc&) {
    std::fputs("maruk: out of memory\n", stderr);
    return 0;
  }
  return -1;
}

int32_t beginCycle(CGame& g) {
  noteModFiles(g);
  if (!buildGame(g)) return 0;
  g.menuSheet = loadSheet(g.screen, "menu_iter2", 7, 5);
  g.menuState = kMenuTitle;
  g.menuEntered = 0;
  g.menuSelection = 1;  // play
  g.gameState = kGameDemo;
  g.gameEntered = 0;
  g.level = 1;
  openCycle(g);
  return -1;
}

void runFrame(CGame& g) {
  replayFrameStart(g);
  runGameMachine(g);
  runMenuMachine(g);
  presentFrame(g.screen);
  if (held(kScanAlt) && held(kScanF4)) g.quitRequested = -1;
  if (held(kScanCtrl) && held(kScanF4)) g.restartRequested = -1;
  watchModFiles(g);
  replayFrameEnd(g);
  platSleep(replaySleepMs(12));
}

int32_t buildGame(CGame& g) {
  initScreen(g.screen, IntPair(kPlayfieldWidth, kPlayfieldHeight), 2, 0);
  // Unseen, the game would still play its music and could only be killed.
  if (!openScreen(g.screen)) return 0;
  // As F11 would: the window's picture over the whole display, and F11 leads back to it.
  if (g.startFullscreen != 0) platSetFullscreen(-1);
  // Without sound the kit is never started: no device is opened, so none can fail.
  if (g.soundWanted != 0) init(g.sound);
  groupsInit(g.collisionGroups);
  createCanvases(g.particles);
  pathStoreInit(g.paths);
  g.lastFrameTime = platTimer();
  forgetObjects(g);
  g.classRegistry = buildClassRegistry();
  setPalette(g.particles, kExplosionPalette);
  g.paused = 0;
  g.quitRequested = 0;
  g.restartRequested = 0;
  g.menuState = kMenuNone;
  g.gameState = kGameIdle;
  platSeedRandom(platTimer());
  loadWeaponPrototypes(g, g.weaponPrototypes, "prototypes_weapon");
  loadEnemyPrototypes(g, g.enemyPrototypes, "prototypes_enemy");
  loadAttackWords(g, g.attackWordPrototypes, "prototypes_attack_word");
  linkEnemyWeapons(g.enemyPrototypes, g.weaponPrototypes);
  linkAttackWordEnemies(g.attackWordPrototypes, g.enemyPrototypes);
  return -1;
}

void releaseGame(CGame& g) {
  forgetObjects(g);
  emptyObjectLists(g);
  pathStoreRelease(g.paths);
  releaseParticles(g.particles);
  groupsRelease(g.collisionGroups);
  shutdown(g.sound);
  closeScreen(g.screen);
  g.menuSheet = nullptr;
  freeClassRegistry(g.classRegistry);
  g.classRegistry = nullptr;
  clearPrototypeTable(g.enemyPrototypes);
  clearPrototypeTable(g.weaponPrototypes);
}

void resetPlayfield(CGame& g) {
  emptyObjectLists(g);
  groupsRelease(g.collisionGroups);
  groupsInit(g.collisionGroups);
  listAdd(g.lateUpdateList, &g.collisionGroups, listThunk<collisionPass>, &alwaysAlive);
  forgetObjects(g);
}

void updateFrameTime(CGame& g, int32_t paused) {
  if (paused == -1) return;
  g.frameDelta = platTimer() - g.lastFrameTime;
  g.lastFrameTime = platTimer();
  if (g.frameDelta > 0.1) g.frameDelta = 0.1;
}
