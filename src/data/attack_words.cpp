#include "data/attack_words.h"

#include <cmath>

#include "data/class_registry.h"
#include "data/enemy_prototypes.h"
#include "data/text_number.h"
#include "game/game.h"
#include "paths/path_store.h"

namespace {

void* makeAttackWord() {
  return new CAttackWord();
}
const std::string& attackWordName(const void* record) {
  return static_cast<const CAttackWord*>(record)->name;
}
void destroyAttackWord(void* record) {
  delete static_cast<CAttackWord*>(record);
}

}  // namespace

const CRecordClass kAttackWordClass = {makeAttackWord, attackWordName, destroyAttackWord};

int32_t attackWordFieldSetter(void* record, const std::string& key, const std::string& value) {
  auto* word = static_cast<CAttackWord*>(record);
  const std::string k = lowerCase(key);
  if (k == "name") {
    word->name = value;
  } else if (k == "numenemies") {
    word->numEnemies = floorToInt(textToNumber(value));
  } else if (k == "spawndelay") {
    word->spawnDelay = textToNumber(value);
  } else if (k == "enemyprototypename") {
    word->enemyPrototypeName = value;
  } else if (k == "pathname") {
    word->path = getPath(game.paths, value);
    word->pathName = value;
  } else if (k == "offset_x") {
    word->offset.x = std::floor(textToNumber(value));
  } else if (k == "offset_y") {
    word->offset.y = std::floor(textToNumber(value));
  }
  return -1;
}

int32_t loadAttackWords(CPrototypeNode*& table, const std::string& fileName) {
  return loadPrototypeFile(table, fileName, "CDIRECTORATTACKWORD", kAttackWordClass);
}

const CAttackWord* findAttackWord(const CPrototypeNode* table, const std::string& name) {
  return static_cast<const CAttackWord*>(findPrototype(table, name));
}

int32_t linkAttackWordEnemies(CPrototypeNode* words, const CPrototypeNode* enemies) {
  for (CPrototypeNode* node = words; node; node = node->next) {
    auto* word = static_cast<CAttackWord*>(node->record);
    word->enemyPrototype = findEnemyPrototype(enemies, word->enemyPrototypeName);
  }
  return -1;
}
