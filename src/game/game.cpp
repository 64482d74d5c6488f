/*
 * Builds the global record's empty lists and kind registry, and at the end clears the director and
 * the prototype tables, then destroys the lists and registry in reverse order of their making.
 */
#include "game/game.h"

CGame game;

CGame::CGame() {
  listInit(updateList);
  listInit(drawList);
  listInit(releaseList, kLeftoversReleased);
  kindInit(kindRegistry);
  listInit(lateUpdateList);
}

CGame::~CGame() {
  director.difficulty.clear();
  director.boss.clear();
  director.enemies.clear();
  freeFields(director.words);
  clearPrototypeTable(attackWordPrototypes);
  clearPrototypeTable(weaponPrototypes);
  clearPrototypeTable(enemyPrototypes);
  listDestroy(lateUpdateList);
  kindDestroy(kindRegistry);
  listDestroy(releaseList);  // whatever is still registered is destroyed here
  listDestroy(drawList);
  listDestroy(updateList);
}
