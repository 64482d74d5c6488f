/*
 * Creates enemies from prototypes, flies them along a path of nodes and handles their shots, hits
 * and points. Each update steers nextPos towards the current node and derives hitPos, the place
 * the collision test uses; drawing then copies hitPos to pos, from which the next update starts.
 * Hits drain armor, and an enemy without armor stops colliding at once but stays alive until its
 * next update.
 */
#include "objects/enemy.h"

#include <algorithm>
#include <cmath>

#include "base/playfield_size.h"
#include "base/prototype_table.h"
#include "game/game.h"
#include "objects/body.h"
#include "paths/path_follower.h"
#include "paths/path_store.h"
#include "runtime/collision.h"
#include "runtime/kind_registry.h"
#include "runtime/object_list.h"
#include "runtime/score.h"

namespace {

// Frames shorter than this move the hit box only part of the way.
constexpr double kFullStepTime = 0.01;

}  // namespace

CEnemy* createEnemy(CGame& g, const CEnemy* prototype, const CPathNode* firstNode,
                    Vec2 pathOffset) {
  // Checked before anything is allocated or registered, so a refused enemy leaves no trace in the
  // lists.
  if (!prototype || !firstNode) return nullptr;
  const Vec2 at(firstNode->x + pathOffset.x, firstNode->y + pathOffset.y);
  auto* enemy = new CEnemy;
  enemy->pos = enemy->nextPos = enemy->hitPos = at;
  enemy->size = prototype->size;
  enemy->armor = prototype->armor;
  enemy->damage = prototype->damage;
  enemy->sheet = prototype->sheet;
  enemy->drawOffset = prototype->drawOffset;
  enemy->frame = prototype->frame;
  enemy->maxVelocity = prototype->maxVelocity;
  enemy->acceleration = prototype->acceleration;
  enemy->points = prototype->points;
  enemy->alive = -1;
  enemy->collidable = -1;
  enemy->targetNode = firstNode;
  enemy->pathOffset = pathOffset;
  // An enemy whose weapon did not link flies unarmed: its default weapon has no bullet.
  if (CWeapon* weapon = createWeapon(g.screen, prototype->weaponPrototype, kGroupEnemyShots)) {
    // The enemy keeps its own copy, so the weapon made here can be released right away.
    enemy->weapon = *weapon;
    releaseWeapon(weapon);
  }
  // On contact an enemy deals its prototype's armor.
  addCollider(g.collisionGroups, enemy, &enemy->pos, &enemy->hitPos, &enemy->size, prototype->armor,
              kGroupEnemies, &enemy->collidable, hitThunk<onEnemyHit>);
  listAdd(g.updateList, enemy, listThunk<updateEnemy>, &enemy->alive);
  listAdd(g.drawList, enemy, listThunk<drawEnemy>, &enemy->alive);
  listAdd(g.releaseList, enemy, listThunk<releaseEnemy>, &enemy->alive);
  kindAdd(g.kindRegistry, enemy, kKindEnemy, &enemy->alive);
  return enemy;
}

CEnemy* spawnEnemy(CGame& g, const std::string& prototypeName, const std::string& pathName,
                   Vec2 pathOffset) {
  const CEnemy* prototype =
      static_cast<const CEnemy*>(findPrototype(g.enemyPrototypes, prototypeName));
  if (!prototype) return nullptr;
  return createEnemy(g, prototype, getPath(g.paths, pathName), pathOffset);
}

void updateEnemy(CEnemy* enemy, double frameTime) {
  if (enemy->armor <= 0) {
    enemy->alive = 0;
    enemy->collidable = 0;
    // Pays nothing if onEnemyHit has already paid, because awardPoints zeroes the points.
    awardPoints(enemy);
  }
  if (enemy->targetNode) {
    // The enemy's centre heads for the offset node.
    const double tx = enemy->targetNode->x + enemy->pathOffset.x - enemy->size.x / 2.0;
    const double ty = enemy->targetNode->y + enemy->pathOffset.y - enemy->size.y / 2.0;
    // Steering accelerates towards the node instead of turning at once, so the enemy swings
    // through bends. The speed is then capped with its direction kept: velocity (300, 400) with a
    // maximum of 250 is scaled by 0.5 to (150, 200).
    const double a = std::atan2(ty - enemy->nextPos.y, tx - enemy->nextPos.x);
    enemy->velocity.x += std::cos(a) * enemy->acceleration * frameTime;
    enemy->velocity.y += std::sin(a) * enemy->acceleration * frameTime;
    const double speed = std::hypot(enemy->velocity.x, enemy->velocity.y);
    if (speed > enemy->maxVelocity)
      enemy->velocity = enemy->velocity * (enemy->maxVelocity / speed);
    arriveAtNode(*enemy, frameTime);
  } else {
    // The path is flown out: leave quietly, without an explosion or points.
    enemy->alive = 0;
    enemy->collidable = 0;
  }
  enemy->nextPos = enemy->nextPos + enemy->velocity * frameTime;
  // A frame of 0.005 s gives k = 0.5, so the hit box covers half the way from pos to nextPos. From
  // 0.01 s on, k is 1 and hitPos equals nextPos.
  const double k = std::min(frameTime / kFullStepTime, 1.0);
  enemy->hitPos = enemy->pos + (enemy->nextPos - enemy->pos) * k;
  tickWeapon(enemy->weapon, frameTime);
  if (enemy->fireRequest == -1) {
    // Used up even while reloading: a missed order is not kept for later.
    enemy->fireRequest = 0;
    // The shot leaves from the bottom centre of the hit box, one pixel to the left: pos (100, 50)
    // with size (32, 24) fires from (115, 74).
    fireWeapon(enemy->weapon,
               Vec2(enemy->pos.x + enemy->size.x / 2.0 - 1, enemy->pos.y + enemy->size.y));
  }
}

void drawEnemy(CEnemy* enemy) {
  enemy->pos = enemy->hitPos;
  drawSpriteAt(enemy->sheet, enemy->pos - enemy->drawOffset, enemy->frame, kLayerShadowed,
               kDrawTransparent);
}

void onEnemyHit(CEnemy* enemy, int32_t otherGroup, int32_t otherValue) {
  // The guard lets an enemy explode only once, even if more hits follow. With armor 3, two hits of
  // 2 leave 1 and then -1, and the second one sets off the explosion.
  if (enemy->armor > 0) {
    enemy->armor -= otherValue;
    if (enemy->armor <= 0) {
      enemy->collidable = 0;
      explode(enemy->pos, 2.0, otherGroup == kGroupPlayer ? 125 : -20);
      awardPoints(enemy);
    }
  }
  // Below the playfield an enemy stops colliding after this contact.
  if (enemy->hitPos.y > kPlayfieldHeight) enemy->collidable = 0;
}

void releaseEnemy(CEnemy* enemy) {
  delete enemy;
}

// Zero points also mark an enemy as paid, so both the hit handler and the update may call this.
void awardPoints(CEnemy* enemy) {
  if (enemy->points == 0) return;
  addScore(enemy->points);
  enemy->points = 0;
}
