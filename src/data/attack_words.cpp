/*
 * Describes CAttackWord to the shared table code: how a record is made, named and destroyed, and
 * which key fills which field. loadAttackWords hands that description to loadPrototypeFile, and
 * linkAttackWordEnemies afterwards turns each word's enemy name into a pointer. The enemy table
 * must be filled before linking and must outlive the use of those pointers.
 */
#include "data/attack_words.h"

#include <iterator>

#include "data/class_keys.h"
#include "data/enemy_prototypes.h"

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

// The path is loaded as the row is read; its name stays for the tools that list the words of a
// path.
void storePathName(CGame& g, void* record, const std::string& value) {
  auto* word = static_cast<CAttackWord*>(record);
  storeKeyValue(g, word->path, kKeyPath, value);
  word->pathName = value;
}

// "pathname" has a function of its own because one value fills two fields, path and pathName. The
// two offset keys each fill one half of the same Vec2.
constexpr CClassKey kKeys[] = {
    classKey<kKeyText, &CAttackWord::name>("name"),
    classKey<kKeyWhole, &CAttackWord::numEnemies>("numenemies"),
    classKey<kKeyNumber, &CAttackWord::spawnDelay>("spawndelay"),
    classKey<kKeyText, &CAttackWord::enemyPrototypeName>("enemyprototypename"),
    {"pathname", kKeyPath, storePathName},
    classKey<kKeyWhole, &CAttackWord::offset, &Vec2::x>("offset_x"),
    classKey<kKeyWhole, &CAttackWord::offset, &Vec2::y>("offset_y"),
};

}  // namespace

const CClassKeys kAttackWordKeys = {kKeys, static_cast<int32_t>(std::size(kKeys))};

// Records travel as void*, so these three functions must all agree on CAttackWord as the type
// behind it.
const CRecordClass kAttackWordClass = {makeAttackWord, attackWordName, destroyAttackWord};

int32_t attackWordFieldSetter(CGame& g, void* record, const std::string& key,
                              const std::string& value) {
  return applyClassKey(g, kAttackWordKeys, record, key, value);
}

int32_t loadAttackWords(CGame& g, CPrototypeNode*& table, const std::string& fileName) {
  return loadPrototypeFile(g, table, fileName, "CDIRECTORATTACKWORD", kAttackWordClass);
}

const CAttackWord* findAttackWord(const CPrototypeNode* table, const std::string& name) {
  return static_cast<const CAttackWord*>(findPrototype(table, name));
}

int32_t linkAttackWordEnemies(CPrototypeNode* words, const CPrototypeNode* enemies) {
  // Built once for the whole loop, so that linking does not walk the enemy list for each word.
  const CPrototypeIndex index = indexPrototypes(enemies);
  for (CPrototypeNode* node = words; node; node = node->next) {
    auto* word = static_cast<CAttackWord*>(node->record);
    // A name that no enemy bears leaves a null pointer here, and the result is -1 all the same.
    word->enemyPrototype = static_cast<const CEnemy*>(findIndexed(index, word->enemyPrototypeName));
  }
  return -1;
}
