#include "data/class_keys.h"

#include "base/lower_case.h"
#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"

int32_t findClassKey(const CClassKeys& keys, const std::string& key) {
  const std::string wanted = lowerCase(key);
  for (int32_t i = 0; i < keys.count; ++i) {
    if (wanted == keys.keys[i].key) return i;
  }
  return -1;
}

CClassKeys classKeys(const std::string& tag) {
  const std::string wanted = lowerCase(tag);
  if (wanted == "cenemy") return kEnemyKeys;
  if (wanted == "cweapon") return kWeaponKeys;
  if (wanted == "cdirectorattackword") return kAttackWordKeys;
  return CClassKeys();
}
