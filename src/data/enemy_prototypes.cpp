#include "data/enemy_prototypes.h"

#include "data/class_registry.h"
#include "data/text_number.h"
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

}  // namespace

const CRecordClass kEnemyClass = {makeEnemy, enemyName, destroyEnemy};

int32_t enemyFieldSetter(void* record, const std::string& key, const std::string& value) {
  auto* enemy = static_cast<CEnemy*>(record);
  const std::string k = lowerCase(key);
  if (k == "name") {
    enemy->name = value;
  } else if (k == "armor") {
    enemy->armor = floorToInt(textToNumber(value));
  } else if (k == "damage") {
    enemy->damage = floorToInt(textToNumber(value));
  } else if (k == "weapon") {
    enemy->weaponName = value;
  } else if (k == "width") {
    enemy->size.x = floorToInt(textToNumber(value));
  } else if (k == "height") {
    enemy->size.y = floorToInt(textToNumber(value));
  } else if (k == "offset_x") {
    enemy->drawOffset.x = floorToInt(textToNumber(value));
  } else if (k == "offset_y") {
    enemy->drawOffset.y = floorToInt(textToNumber(value));
  } else if (k == "spritesheet") {
    enemy->sheet = loadSheet(game.screen, value, 5, 5);
  } else if (k == "spritesheet_x") {
    enemy->frame.x = floorToInt(textToNumber(value));
  } else if (k == "spritesheet_y") {
    enemy->frame.y = floorToInt(textToNumber(value));
  } else if (k == "max_velocity") {
    enemy->maxVelocity = textToNumber(value);
  } else if (k == "acceleration") {
    enemy->acceleration = textToNumber(value);
  } else if (k == "points") {
    enemy->points = floorToInt(textToNumber(value));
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
  for (CPrototypeNode* node = enemies; node; node = node->next) {
    auto* enemy = static_cast<CEnemy*>(node->record);
    enemy->weaponPrototype = findWeaponPrototype(weapons, enemy->weaponName);
  }
  return -1;
}
