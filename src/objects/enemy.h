#pragma once
// Enemies: made from a prototype, flying a path shifted by an offset. Enemy prototypes are
// records of the same layout.
//
// An enemy registers an update, draw and release entry and a kind entry on its alive flag, and
// a collider (group kGroupEnemies) on its collidable flag. A hit only lowers its armor and may
// clear collidable; its own update then sets alive to 0 (runtime/object_list.h). The sheet,
// path nodes and weapon prototype are borrowed from their stores.

#include <cstdint>
#include <string>

#include "base/pairs.h"
#include "objects/weapon.h"

struct CGame;

struct CPathNode;

struct CEnemy {
  Vec2 pos;            // drawn last frame (top-left of the hit box)
  Vec2 nextPos;        // integrated from velocity
  Vec2 hitPos;         // tested and drawn next; trails nextPos in frames under 0.01 s
  IntPair size;        // "width", "height"
  int32_t armor = 0;   // "armor"
  int32_t damage = 0;  // "damage"; nothing reads it
  int32_t alive = 0;
  int32_t collidable = 0;
  CSpriteSheet* sheet = nullptr;  // "spritesheet"
  IntPair drawOffset;             // "offset_x", "offset_y"
  IntPair frame;                  // "spritesheet_x", "spritesheet_y"
  int32_t fireRequest = 0;        // -1 when the last node reached ordered a shot
  CWeapon weapon;
  double maxVelocity = 0.0;   // "max_velocity"
  double acceleration = 0.0;  // "acceleration"
  Vec2 velocity;
  int32_t branchVar = 0;
  const CPathNode* targetNode = nullptr;  // null once the path is finished
  double arrivalTimer = 0.0;
  Vec2 pathOffset;
  int32_t points = 0;                        // "points"; 0 once awarded
  std::string weaponName;                    // "weapon" (prototypes only)
  std::string name;                          // "name" (prototypes only)
  const CWeapon* weaponPrototype = nullptr;  // linked after loading (prototypes only)
};

// Null (and nothing made) without a prototype or a first node.
CEnemy* createEnemy(CGame& game, const CEnemy* prototype, const CPathNode* firstNode,
                    Vec2 pathOffset);
// Null when no prototype has that name or the path did not load.
CEnemy* spawnEnemy(CGame& game, const std::string& prototypeName, const std::string& pathName,
                   Vec2 pathOffset);
void updateEnemy(CEnemy* enemy, double frameTime);
void drawEnemy(CEnemy* enemy);
void onEnemyHit(CEnemy* enemy, int32_t otherGroup, int32_t otherValue);
void releaseEnemy(CEnemy* enemy);
void awardPoints(CEnemy* enemy);
