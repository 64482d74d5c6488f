// A hostile data file read as each of the three prototype classes, then linked and looked up as
// a game build does, and played: the ship fires its weapon, enemies of the file's prototypes and
// the file's attack words fly at it for a few seconds of play (without the sparks, whose cost is
// the same for every file).
//
// The images and sounds the rows name are asked for too; in the scratch folder they fail at once
// (the scripted platform takes no time to sleep or wait). The one path there is "cross", which
// flies down through the ship and fires on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/scan_codes.h"
#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "director/attack.h"
#include "director/director.h"
#include "game/game.h"
#include "game/run_loop.h"
#include "gfx/platform.h"
#include "harness.h"
#include "objects/controller.h"
#include "objects/enemy.h"
#include "objects/option.h"
#include "objects/player.h"
#include "paths/path_store.h"
#include "platform/script/script.h"

namespace {

constexpr int kFrames = 40;
constexpr double kFrameTime = 0.05;
// Enough of each kind to meet in the air; a file may hold many more.
constexpr int kMostOfEachKind = 4;

constexpr char kCrossPath[] =
    "node\n\tx=83\n\ty=150\nnode\n\tx=83\n\ty=216\n\tfire=true\nnode\n\tx=60\n\ty=300\n";

// Every record must be found again by the name its node keeps.
template <typename Find>
void findEveryRecord(const CPrototypeNode* table, Find find) {
  for (const CPrototypeNode* node = table; node; node = node->next) {
    if (!find(table, node->name)) __builtin_trap();
  }
}

void play() {
  // The same start for every input: no score, no wave due, the same chances.
  game.score = 0;
  game.director.attackTimer = 0.0;
  platSeedRandom(1.0);
  resetPlayfield(game);
  game.player = createPlayer(game);
  game.player->pos = game.player->nextPos = game.player->hitPos = Vec2(83, 216);
  game.controller = createController(game, "keyboard");
  createOption(game, "iter2", Vec2(20, 16));
  const CPathNode* cross = getPath(game.paths, "cross");
  int count = 0;
  for (const CPrototypeNode* node = game.enemyPrototypes; node && count < kMostOfEachKind;
       node = node->next, ++count) {
    createEnemy(game, static_cast<const CEnemy*>(node->record), cross, Vec2(8.0 * count - 12.0, 0));
  }
  count = 0;
  for (const CPrototypeNode* node = game.attackWordPrototypes; node && count < kMostOfEachKind;
       node = node->next, ++count) {
    startAttack(game, static_cast<const CAttackWord*>(node->record));
  }

  scriptSetKey(kScanZ, true);
  for (int frame = 0; frame < kFrames; ++frame) {
    scheduleAttacks(game, kFrameTime);
    runUpdate(game.updateList, kFrameTime);
    runUpdate(game.lateUpdateList, kFrameTime);
    runDraw(game.drawList);
    kindSweep(game.kindRegistry);
    runRelease(game.releaseList);
  }
  scriptSetKey(kScanZ, false);
  resetPlayfield(game);
  // Two long steps carry every spark off the canvas, so the bursts' slots are free again.
  stepParticles(game.particles, 1000.0);
  stepParticles(game.particles, 1000.0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder();
  writeScratchFile("Path/cross.path", reinterpret_cast<const uint8_t*>(kCrossPath),
                   sizeof kCrossPath - 1);
  // The whole game as a cycle builds it; its own data files are missing here.
  buildGame(game);
  std::atexit([] { releaseGame(game); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeScratchFile("Data/fuzz.txt", data, size);
  loadWeaponPrototypes(game, game.weaponPrototypes, "fuzz");
  loadEnemyPrototypes(game, game.enemyPrototypes, "fuzz");
  loadAttackWords(game, game.attackWordPrototypes, "fuzz");
  linkEnemyWeapons(game.enemyPrototypes, game.weaponPrototypes);
  linkAttackWordEnemies(game.attackWordPrototypes, game.enemyPrototypes);
  findEveryRecord(game.weaponPrototypes, findWeaponPrototype);
  findEveryRecord(game.enemyPrototypes, findEnemyPrototype);
  findEveryRecord(game.attackWordPrototypes, findAttackWord);
  // The director draws its waves from the names of the file's attack words.
  std::string words;
  for (const CPrototypeNode* node = game.attackWordPrototypes; node; node = node->next) {
    words += node->name + " ";
  }
  setAiSettings(game.director, "normal", "none", "none", words);
  play();
  clearPrototypeTable(game.attackWordPrototypes);
  clearPrototypeTable(game.enemyPrototypes);
  clearPrototypeTable(game.weaponPrototypes);
  scriptClearLines();
  return 0;
}
