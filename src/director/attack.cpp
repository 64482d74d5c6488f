#include "director/attack.h"

#include "data/attack_words.h"
#include "game/game.h"
#include "objects/enemy.h"
#include "runtime/object_list.h"

CAttackWord* launchAttack(CGame& g, const std::string& name) {
  const CAttackWord* prototype = findAttackWord(g.attackWordPrototypes, name);
  if (!prototype) return nullptr;
  return startAttack(g, prototype);
}

CAttackWord* startAttack(CGame& g, const CAttackWord* prototype) {
  if (!prototype) return nullptr;
  auto* attack = new CAttackWord;
  attack->numEnemies = prototype->numEnemies;
  attack->spawnDelay = prototype->spawnDelay;
  attack->spawnTimer = 0.0;
  attack->enemyPrototype = prototype->enemyPrototype;
  attack->path = prototype->path;
  // The prototype's offset stays behind: every wave starts at the first node of its path.
  attack->offset = Vec2(0.0, 0.0);
  attack->alive = -1;
  listAdd(g.updateList, attack, listThunk<updateAttack>, &attack->alive);
  listAdd(g.releaseList, attack, listThunk<releaseAttack>, &attack->alive);
  return attack;
}

void updateAttack(CAttackWord* attack, double dt) {
  if (attack->alive == 0) return;
  attack->spawnTimer -= dt;
  // One enemy per update at most: a delay shorter than the frame sends the next one a frame
  // later rather than several at the same spot.
  if (attack->spawnTimer < 0.0 && attack->numEnemies > 0) {
    // Without an enemy prototype or a path this makes nothing, and the wave runs out on time.
    createEnemy(game, attack->enemyPrototype, attack->path, attack->offset);
    attack->spawnTimer += attack->spawnDelay;
    attack->numEnemies -= 1;
    if (attack->numEnemies <= 0) attack->alive = 0;
  }
}

void releaseAttack(CAttackWord* attack) {
  delete attack;
}
