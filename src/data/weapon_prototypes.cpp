#include "data/weapon_prototypes.h"

#include "data/class_registry.h"
#include "data/text_number.h"
#include "game/game.h"
#include "objects/weapon.h"

namespace {

void* makeWeapon() {
  return new CWeapon();
}
const std::string& weaponName(const void* record) {
  return static_cast<const CWeapon*>(record)->name;
}
void destroyWeapon(void* record) {
  delete static_cast<CWeapon*>(record);
}

}  // namespace

const CRecordClass kWeaponClass = {makeWeapon, weaponName, destroyWeapon};

int32_t weaponFieldSetter(void* record, const std::string& key, const std::string& value) {
  auto* weapon = static_cast<CWeapon*>(record);
  const std::string k = lowerCase(key);
  if (k == "name") {
    weapon->name = value;
  } else if (k == "icon") {
    weapon->icon = loadSheet(game.screen, value, 4, 4);
  } else if (k == "firingsound") {
    if (!value.empty()) weapon->firingSound = loadEffect(game.sound, value);
  } else if (k == "reloadtime") {
    weapon->reloadTime = textToNumber(value);
  } else if (k == "bullet") {
    weapon->bulletName = value;
  }
  return -1;
}

int32_t loadWeaponPrototypes(CPrototypeNode*& table, const std::string& fileName) {
  return loadPrototypeFile(table, fileName, "CWEAPON", kWeaponClass);
}

const CWeapon* findWeaponPrototype(const CPrototypeNode* table, const std::string& name) {
  return static_cast<const CWeapon*>(findPrototype(table, name));
}
