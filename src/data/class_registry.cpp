/*
 * Maps class tags to field setters in a linked list and feeds data rows to them cell by cell.
 * applyRow searches the list held in g.classRegistry, so it has to run between buildClassRegistry
 * and freeClassRegistry.
 */
#include "data/class_registry.h"

#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"

CClassEntry* buildClassRegistry() {
  // Built from the tail, because each entry is given its successor when it is made.
  auto* attackWords = new CClassEntry{"CDIRECTORATTACKWORD", attackWordFieldSetter, nullptr};
  auto* weapons = new CClassEntry{"CWEAPON", weaponFieldSetter, attackWords};
  return new CClassEntry{"CENEMY", enemyFieldSetter, weapons};
}

int32_t freeClassRegistry(CClassEntry* first) {
  while (first) {
    CClassEntry* next = first->next;
    delete first;
    first = next;
  }
  return -1;
}

int32_t hasClass(const CClassEntry* first, const std::string& tag) {
  for (const CClassEntry* entry = first; entry; entry = entry->next) {
    if (entry->name == tag) return -1;
  }
  return 0;
}

FieldSetter findSetter(const CClassEntry* first, const std::string& tag) {
  const std::string wanted = lowerCase(tag);
  for (const CClassEntry* entry = first; entry; entry = entry->next) {
    if (lowerCase(entry->name) == wanted) return entry->setter;
  }
  return nullptr;
}

int32_t applyRow(CGame& g, void* record, const CFieldList& header, const CFieldList& row,
                 const std::string& tag) {
  if (header.count != row.count) return 0;
  for (int32_t i = 0; i < row.count; ++i) {
    // This exact test is the stricter one: "cenemy" stops here although findSetter would accept
    // it, and the row still returns -1.
    if (!hasClass(g.classRegistry, tag)) continue;
    const FieldSetter setter = findSetter(g.classRegistry, tag);
    if (setter) setter(g, record, header.items[i], row.items[i]);
  }
  return -1;
}
