/*
 * Turns the text cells of a data file into typed fields of a record. applyClassKey finds the key's
 * row and calls its store function, which lands in the storeKeyValue overload for the field's C++
 * type; the row's kind then settles how that overload reads the text. Sheets, sounds and paths are
 * fetched through g, and the field keeps only the resulting pointer or number.
 */
#include "data/class_keys.h"

#include <cmath>

#include "base/lower_case.h"
#include "base/text_number.h"
#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "gfx/sprite_sheet.h"
#include "paths/path_store.h"
#include "sound/sound_system.h"

int32_t findClassKey(const CClassKeys& keys, const std::string& key) {
  const std::string wanted = lowerCase(key);
  for (int32_t i = 0; i < keys.count; ++i) {
    if (wanted == keys.keys[i].key) return i;
  }
  return -1;
}

int32_t applyClassKey(CGame& g, const CClassKeys& keys, void* record, const std::string& key,
                      const std::string& value) {
  const int32_t index = findClassKey(keys, key);
  if (index >= 0) keys.keys[index].store(g, record, value);
  return -1;
}

CClassKeys classKeys(const std::string& tag) {
  const std::string wanted = lowerCase(tag);
  if (wanted == "cenemy") return kEnemyKeys;
  if (wanted == "cweapon") return kWeaponKeys;
  if (wanted == "cdirectorattackword") return kAttackWordKeys;
  // With a count of 0, findClassKey skips its loop and reports every key as unknown.
  return CClassKeys();
}

void storeKeyValue(CGame&, std::string& field, CKeyKind, const std::string& value) {
  field = value;
}

void storeKeyValue(CGame& g, int32_t& field, CKeyKind kind, const std::string& value) {
  if (kind == kKeySound) {
    // An empty cell leaves the field at the value it already had.
    if (!value.empty()) field = loadEffect(g.sound, value);
    return;
  }
  field = floorToInt(textToNumber(value));
}

void storeKeyValue(CGame&, double& field, CKeyKind kind, const std::string& value) {
  const double number = textToNumber(value);
  // The field stays a double either way: 2.7 becomes 2.0 for a whole key, and -0.5 becomes -1.0.
  field = kind == kKeyWhole ? std::floor(number) : number;
}

void storeKeyValue(CGame& g, CSpriteSheet*& field, CKeyKind kind, const std::string& value) {
  const int32_t shift = sheetFrameShift(kind);
  field = loadSheet(g.screen, value, shift, shift);
}

void storeKeyValue(CGame& g, const CPathNode*& field, CKeyKind, const std::string& value) {
  field = getPath(g.paths, value);
}
