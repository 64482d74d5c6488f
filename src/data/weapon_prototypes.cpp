/*
 * Describes weapon records to the generic file reader: how to make, name and destroy one, and
 * which keys fill it. A row's cells pass from the reader through weaponFieldSetter to the key
 * table, which stores each in its field.
 */
#include "data/weapon_prototypes.h"

#include <iterator>

#include "data/class_keys.h"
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

// The icon and firing sound are loaded while the row is applied, whereas the bullet stays a plain
// name.
constexpr CClassKey kKeys[] = {
    classKey<kKeyText, &CWeapon::name>("name"),
    classKey<kKeySheet16, &CWeapon::icon>("icon"),
    classKey<kKeySound, &CWeapon::firingSound>("firingsound"),
    classKey<kKeyNumber, &CWeapon::reloadTime>("reloadtime"),
    classKey<kKeyText, &CWeapon::bulletName>("bullet"),
};

}  // namespace

// The count is taken from the array, so a new row needs no other change here.
const CClassKeys kWeaponKeys = {kKeys, static_cast<int32_t>(std::size(kKeys))};

const CRecordClass kWeaponClass = {makeWeapon, weaponName, destroyWeapon};

int32_t weaponFieldSetter(CGame& g, void* record, const std::string& key,
                          const std::string& value) {
  return applyClassKey(g, kWeaponKeys, record, key, value);
}

int32_t loadWeaponPrototypes(CGame& g, CPrototypeNode*& table, const std::string& fileName) {
  return loadPrototypeFile(g, table, fileName, "CWEAPON", kWeaponClass);
}

const CWeapon* findWeaponPrototype(const CPrototypeNode* table, const std::string& name) {
  return static_cast<const CWeapon*>(findPrototype(table, name));
}
