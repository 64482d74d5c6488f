// A hostile data file read as each of the three prototype classes, then linked and looked up as
// a game build does. The images, sounds and paths its rows name are asked for too; in the empty
// scratch folder they fail at once (the scripted platform takes no time to sleep or wait).
#include <cstddef>
#include <cstdint>

#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "harness.h"
#include "support/script.h"

namespace {

// Every record must be found again by the name its node keeps.
template <typename Find>
void findEveryRecord(const CPrototypeNode* table, Find find) {
  for (const CPrototypeNode* node = table; node; node = node->next) {
    if (!find(table, node->name)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder();
  game.classRegistry = buildClassRegistry();
  pathStoreInit(game.paths);
  init(game.sound);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeScratchFile("Data/fuzz.txt", data, size);
  loadWeaponPrototypes(game.weaponPrototypes, "fuzz");
  loadEnemyPrototypes(game.enemyPrototypes, "fuzz");
  loadAttackWords(game.attackWordPrototypes, "fuzz");
  linkEnemyWeapons(game.enemyPrototypes, game.weaponPrototypes);
  linkAttackWordEnemies(game.attackWordPrototypes, game.enemyPrototypes);
  findEveryRecord(game.weaponPrototypes, findWeaponPrototype);
  findEveryRecord(game.enemyPrototypes, findEnemyPrototype);
  findEveryRecord(game.attackWordPrototypes, findAttackWord);
  clearPrototypeTable(game.attackWordPrototypes);
  clearPrototypeTable(game.enemyPrototypes);
  clearPrototypeTable(game.weaponPrototypes);
  scriptClearLines();
  return 0;
}
