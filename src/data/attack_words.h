#pragma once
// Attack words, class "CDIRECTORATTACKWORD": one wave of enemies of one prototype flying one
// path. Running attacks are records of the same type.

#include <cstdint>
#include <string>

#include "base/pairs.h"
#include "data/class_keys.h"
#include "data/prototype_file.h"

struct CEnemy;
struct CPathNode;

struct CAttackWord {
  std::string name;                        // "name"
  int32_t numEnemies = 0;                  // "numenemies"
  double spawnDelay = 0.0;                 // "spawndelay"
  double spawnTimer = 0.0;                 // running attacks only
  const CEnemy* enemyPrototype = nullptr;  // linked from enemyPrototypeName
  const CPathNode* path = nullptr;         // "pathname", loaded while the row is applied
  Vec2 offset;                             // "offset_x", "offset_y" (floored)
  int32_t alive = -1;
  std::string enemyPrototypeName;  // "enemyprototypename"
  std::string pathName;            // "pathname"
};

extern const CRecordClass kAttackWordClass;
// The keys the setter knows, in the order it compares them.
extern const CClassKeys kAttackWordKeys;
int32_t attackWordFieldSetter(CGame& g, void* record, const std::string& key,
                              const std::string& value);
int32_t loadAttackWords(CGame& g, CPrototypeNode*& table, const std::string& fileName);
const CAttackWord* findAttackWord(const CPrototypeNode* table, const std::string& name);
// -1.
int32_t linkAttackWordEnemies(CPrototypeNode* words, const CPrototypeNode* enemies);
