#include "data/weapon_prototypes.h"

#include "base/text_number.h"
#include "data/class_keys.h"
#include "data/class_registry.h"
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

enum WeaponKey : int32_t { kName, kIcon, kFiringSound, kReloadTime, kBullet, kKeyCount };

constexpr CClassKey kKeys[] = {
    {"name", kKeyText},         {"icon", kKeySheet16}, {"firingsound", kKeySound},
    {"reloadtime", kKeyNumber}, {"bullet", kKeyText},
};
static_assert(sizeof kKeys / sizeof kKeys[0] == kKeyCount);

}  // namespace

const CClassKeys kWeaponKeys = {kKeys, kKeyCount};

const CRecordClass kWeaponClass = {makeWeapon, weaponName, destroyWeapon};

int32_t weaponFieldSetter(void* record, const std::string& key, const std::string& value) {
  auto* weapon = static_cast<CWeapon*>(record);
  switch (findClassKey(kWeaponKeys, key)) {
    case kName:
      weapon->name = value;
      break;
    case kIcon:
      weapon->icon = loadSheet(game.screen, value, 4, 4);
      break;
    case kFiringSound:
      if (!value.empty()) weapon->firingSound = loadEffect(game.sound, value);
      break;
    case kReloadTime:
      weapon->reloadTime = textToNumber(value);
      break;
    case kBullet:
      weapon->bulletName = value;
      break;
    default:
      break;
  }
  return -1;
}

int32_t loadWeaponPrototypes(CPrototypeNode*& table, const std::string& fileName) {
  return loadPrototypeFile(table, fileName, "CWEAPON", kWeaponClass);
}

const CWeapon* findWeaponPrototype(const CPrototypeNode* table, const std::string& name) {
  return static_cast<const CWeapon*>(findPrototype(table, name));
}
