/*
 * Describes enemy records to the generic file reader and ties them to their weapons. Loading fills
 * each record through the key table and leaves the weapon as a name only; linkEnemyWeapons turns
 * that name into a pointer in a second step. Both tables must therefore be loaded before linking.
 */
#include "data/enemy_prototypes.h"

#include <iterator>

#include "data/class_keys.h"
#include "data/weapon_prototypes.h"
#include "objects/enemy.h"

namespace {

void* makeEnemy() {
  return new CEnemy();
}
const std::string& enemyName(const void* record) {
  return static_cast<const CEnemy*>(record)->name;
}
void destroyEnemy(void* record) {
  // The cast back gives delete the real type; through a void pointer the record's destructor would
  // not run.
  delete static_cast<CEnemy*>(record);
}

// Width and height share one IntPair, as do the offsets and the sheet position, so those rows name
// two members: the pair, then x or y.
constexpr CClassKey kKeys[] = {
    classKey<kKeyText, &CEnemy::name>("name"),
    classKey<kKeyWhole, &CEnemy::armor>("armor"),
    classKey<kKeyWhole, &CEnemy::damage>("damage"),
    classKey<kKeyText, &CEnemy::weaponName>("weapon"),
    classKey<kKeyWhole, &CEnemy::size, &IntPair::x>("width"),
    classKey<kKeyWhole, &CEnemy::size, &IntPair::y>("height"),
    classKey<kKeyWhole, &CEnemy::drawOffset, &IntPair::x>("offset_x"),
    classKey<kKeyWhole, &CEnemy::drawOffset, &IntPair::y>("offset_y"),
    classKey<kKeySheet32, &CEnemy::sheet>("spritesheet"),
    classKey<kKeyWhole, &CEnemy::frame, &IntPair::x>("spritesheet_x"),
    classKey<kKeyWhole, &CEnemy::frame, &IntPair::y>("spritesheet_y"),
    classKey<kKeyNumber, &CEnemy::maxVelocity>("max_velocity"),
    classKey<kKeyNumber, &CEnemy::acceleration>("acceleration"),
    classKey<kKeyWhole, &CEnemy::points>("points"),
};

}  // namespace

const CClassKeys kEnemyKeys = {kKeys, static_cast<int32_t>(std::size(kKeys))};

const CRecordClass kEnemyClass = {makeEnemy, enemyName, destroyEnemy};

int32_t enemyFieldSetter(CGame& g, void* record, const std::string& key, const std::string& value) {
  return applyClassKey(g, kEnemyKeys, record, key, value);
}

int32_t loadEnemyPrototypes(CGame& g, CPrototypeNode*& table, const std::string& fileName) {
  return loadPrototypeFile(g, table, fileName, "CENEMY", kEnemyClass);
}

const CEnemy* findEnemyPrototype(const CPrototypeNode* table, const std::string& name) {
  return static_cast<const CEnemy*>(findPrototype(table, name));
}

// The links point into the weapon table, which owns its records. Loading that table again destroys
// them, so the enemies must be linked anew afterwards.
int32_t linkEnemyWeapons(CPrototypeNode* enemies, const CPrototypeNode* weapons) {
  // Indexed once up front, so that each enemy is a lookup rather than a walk through the weapon
  // list.
  const CPrototypeIndex index = indexPrototypes(weapons);
  for (CPrototypeNode* node = enemies; node; node = node->next) {
    auto* enemy = static_cast<CEnemy*>(node->record);
    enemy->weaponPrototype = static_cast<const CWeapon*>(findIndexed(index, enemy->weaponName));
  }
  return -1;
}
