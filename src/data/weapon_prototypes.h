#pragma once
// Weapon prototypes, class "CWEAPON".

#include <cstdint>
#include <string>

#include "data/class_keys.h"
#include "data/prototype_file.h"

struct CWeapon;

extern const CRecordClass kWeaponClass;
// The keys the setter knows, in the order it compares them.
extern const CClassKeys kWeaponKeys;
int32_t weaponFieldSetter(CGame& g, void* record, const std::string& key, const std::string& value);
int32_t loadWeaponPrototypes(CGame& g, CPrototypeNode*& table, const std::string& fileName);
const CWeapon* findWeaponPrototype(const CPrototypeNode* table, const std::string& name);
