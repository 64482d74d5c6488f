#include "data/enemy_prototypes.h"

#include "base/text_number.h"
#include "data/class_keys.h"
#include "data/class_registry.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "objects/enemy.h"

namespace {

void* makeEnemy() {
  return new CEnemy();
}
const std::string& enemyName(const void* record) {
  return static_cast<const CEnemy*>(record)->name;
}
void destroyEnemy(void* record) {
  delete static_cast<CEnemy*>(record);
}

enum EnemyKey : int32_t {
  kName,
  kArmor,
  kDamage,
  kWeapon,
  kWidth,
  kHeight,
  kOffsetX,
  kOffsetY,
  kSpriteSheet,
  kSpriteSheetX,
  kSpriteSheetY,
  kMaxVelocity,
  kAcceleration,
  kPoints,
  kKeyCount
};

constexpr CClassKey kKeys[] = {
    {"name", kKeyText},
    {"armor", kKeyNumber},
    {"damage", kKeyNumber},
    {"weapon", kKeyText},
    {"width", kKeyNumber},
    {"height", kKeyNumber},
    {"offset_x", kKeyNumber},
    {"offset_y", kKeyNumber},
    {"spritesheet", kKeySheet32},
    {"spritesheet_x", kKeyNumber},
    {"spritesheet_y", kKeyNumber},
    {"max_velocity", kKeyNumber},
    {"acceleration", kKeyNumber},
    {"points", kKeyNumber},
};
static_assert(sizeof kKeys / sizeof kKeys[0] == kKeyCount);

int32_t floored(const std::string& value) {
  return floorToInt(textToNumber(value));
}

}  // namespace

const CClassKeys kEnemyKeys = {kKeys, kKeyCount};

const CRecordClass kEnemyClass = {makeEnemy, enemyName, destroyEnemy};

int32_t enemyFieldSetter(void* record, const std::string& key, const std::string& value) {
  auto* enemy = static_cast<CEnemy*>(record);
  switch (findClassKey(kEnemyKeys, key)) {
    case kName:
      enemy->name = value;
      break;
    case kArmor:
      enemy->armor = floored(value);
      break;
    case kDamage:
      enemy->damage = floored(value);
      break;
    case kWeapon:
      enemy->weaponName = value;
      break;
    case kWidth:
      enemy->size.x = floored(value);
      break;
    case kHeight:
      enemy->size.y = floored(value);
      break;
    case kOffsetX:
      enemy->drawOffset.x = floored(value);
      break;
    case kOffsetY:
      enemy->drawOffset.y = floored(value);
      break;
    case kSpriteSheet:
      enemy->sheet = loadSheet(game.screen, value, 5, 5);
      break;
    case kSpriteSheetX:
      enemy->frame.x = floored(value);
      break;
    case kSpriteSheetY:
      enemy->frame.y = floored(value);
      break;
    case kMaxVelocity:
      enemy->maxVelocity = textToNumber(value);
      break;
    case kAcceleration:
      enemy->acceleration = textToNumber(value);
      break;
    case kPoints:
      enemy->points = floored(value);
      break;
    default:
      break;
  }
  return -1;
}

int32_t loadEnemyPrototypes(CPrototypeNode*& table, const std::string& fileName) {
  return loadPrototypeFile(table, fileName, "CENEMY", kEnemyClass);
}

const CEnemy* findEnemyPrototype(const CPrototypeNode* table, const std::string& name) {
  return static_cast<const CEnemy*>(findPrototype(table, name));
}

int32_t linkEnemyWeapons(CPrototypeNode* enemies, const CPrototypeNode* weapons) {
  const CPrototypeIndex index = indexPrototypes(weapons);
  for (CPrototypeNode* node = enemies; node; node = node->next) {
    auto* enemy = static_cast<CEnemy*>(node->record);
    enemy->weaponPrototype = static_cast<const CWeapon*>(findIndexed(index, enemy->weaponName));
  }
  return -1;
}
