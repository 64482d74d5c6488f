#include "data/attack_words.h"

#include <cmath>

#include "base/text_number.h"
#include "data/class_keys.h"
#include "data/class_registry.h"
#include "data/enemy_prototypes.h"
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

enum AttackWordKey : int32_t {
  kName,
  kNumEnemies,
  kSpawnDelay,
  kEnemyPrototypeName,
  kPathName,
  kOffsetX,
  kOffsetY,
  kKeyCount
};

constexpr CClassKey kKeys[] = {
    {"name", kKeyText},         {"numenemies", kKeyNumber},
    {"spawndelay", kKeyNumber}, {"enemyprototypename", kKeyText},
    {"pathname", kKeyPath},     {"offset_x", kKeyNumber},
    {"offset_y", kKeyNumber},
};
static_assert(sizeof kKeys / sizeof kKeys[0] == kKeyCount);

}  // namespace

const CClassKeys kAttackWordKeys = {kKeys, kKeyCount};

const CRecordClass kAttackWordClass = {makeAttackWord, attackWordName, destroyAttackWord};

int32_t attackWordFieldSetter(void* record, const std::string& key, const std::string& value) {
  auto* word = static_cast<CAttackWord*>(record);
  switch (findClassKey(kAttackWordKeys, key)) {
    case kName:
      word->name = value;
      break;
    case kNumEnemies:
      word->numEnemies = floorToInt(textToNumber(value));
      break;
    case kSpawnDelay:
      word->spawnDelay = textToNumber(value);
      break;
    case kEnemyPrototypeName:
      word->enemyPrototypeName = value;
      break;
    case kPathName:
      word->path = getPath(game.paths, value);
      word->pathName = value;
      break;
    case kOffsetX:
      word->offset.x = std::floor(textToNumber(value));
      break;
    case kOffsetY:
      word->offset.y = std::floor(textToNumber(value));
      break;
    default:
      break;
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
  const CPrototypeIndex index = indexPrototypes(enemies);
  for (CPrototypeNode* node = words; node; node = node->next) {
    auto* word = static_cast<CAttackWord*>(node->record);
    word->enemyPrototype = static_cast<const CEnemy*>(findIndexed(index, word->enemyPrototypeName));
  }
  return -1;
}
