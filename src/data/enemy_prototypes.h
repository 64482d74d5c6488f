#pragma once
// Enemy prototypes, class "CENEMY".

#include <cstdint>
#include <string>

#include "data/class_keys.h"
#include "data/prototype_file.h"

struct CEnemy;

extern const CRecordClass kEnemyClass;
// The keys the setter knows, in the order it compares them.
extern const CClassKeys kEnemyKeys;
int32_t enemyFieldSetter(CGame& g, void* record, const std::string& key, const std::string& value);
int32_t loadEnemyPrototypes(CGame& g, CPrototypeNode*& table, const std::string& fileName);
const CEnemy* findEnemyPrototype(const CPrototypeNode* table, const std::string& name);
// Links every enemy to the weapon prototype its weaponName names (null when none). -1.
int32_t linkEnemyWeapons(CPrototypeNode* enemies, const CPrototypeNode* weapons);
