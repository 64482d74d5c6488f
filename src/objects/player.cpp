#include "objects/player.h"

#include <algorithm>

#include "base/prototype_table.h"
#include "game/game.h"
#include "objects/body.h"
#include "runtime/collision.h"
#include "runtime/kind_registry.h"
#include "runtime/object_list.h"

namespace {

constexpr int32_t kRamDamage = 1000;  // what the ship deals to anything it touches

void appendWeapon(CPlayer* ship, const CWeapon& weapon) {
  ship->weapons[ship->weaponCount] = weapon;
  ++ship->weaponCount;
  if (ship->weaponCount == ship->weaponCapacity) {
    ship->weaponCapacity *= 2;
    ship->weapons.resize(ship->weaponCapacity);
  }
}

}  // namespace

CPlayer* createPlayer(CGame& g) {
  auto* ship = new CPlayer;
  ship->weapons.resize(ship->weaponCapacity);
  addCollider(g.collisionGroups, ship, &ship->pos, &ship->hitPos, &ship->size, kRamDamage,
              kGroupPlayer, &ship->alive, hitThunk<onPlayerHit>);
  ship->sheet = loadSheet(g.screen, "player_iter0", 5, 5);
  // Without its weapon prototype the ship still flies; it just has nothing to fire.
  const CWeapon* prototype =
      static_cast<const CWeapon*>(findPrototype(g.weaponPrototypes, "player_iter0"));
  if (CWeapon* weapon = createWeapon(g.screen, prototype, kGroupPlayerShots)) {
    appendWeapon(ship, *weapon);
    releaseWeapon(weapon);
  }
  ship->currentWeapon = 0;
  g.player = ship;
  listAdd(g.drawList, ship, listThunk<drawPlayer>, &ship->alive);
  // The ship outlives every frame: only a playfield reset or the game's end frees it.
  listAdd(g.releaseList, ship, listThunk<releasePlayer>, &alwaysAlive);
  kindAdd(g.kindRegistry, ship, kKindPlayer, &alwaysAlive);
  return ship;
}

void moveShipTo(CPlayer* ship, Vec2 target) {
  ship->nextPos = target;
  if (ship->nextPos.x < kShipMinX) ship->nextPos.x = kShipMinX;
  if (ship->nextPos.y < kShipMinY) ship->nextPos.y = kShipMinY;
  if (ship->nextPos.x > kShipMaxX) ship->nextPos.x = kShipMaxX;
  if (ship->nextPos.y > kShipMaxY) ship->nextPos.y = kShipMaxY;
}

void updatePlayer(CPlayer* ship, double frameTime) {
  if (ship->hitPos.x < ship->nextPos.x) {
    ship->tilt = 2;
  } else if (ship->hitPos.x > ship->nextPos.x) {
    ship->tilt = 1;
  } else {
    ship->tilt = 0;
  }
  ship->hitPos = ship->nextPos;
  if (ship->firing != -1) return;
  if (ship->currentWeapon < 0 || ship->currentWeapon >= ship->weaponCount) return;
  // The reload timer runs only while the fire input is held.
  CWeapon& weapon = ship->weapons[ship->currentWeapon];
  tickWeapon(weapon, frameTime);
  if (weapon.reloadTimer <= 0.0) fireWeapon(weapon, Vec2(ship->pos.x + 4, ship->pos.y - 18));
}

void drawPlayer(CPlayer* ship) {
  ship->pos = ship->hitPos;
  if (ship->tilt >= 0 && ship->tilt <= 2) {
    drawSpriteAt(ship->sheet, ship->pos - ship->drawOffset, IntPair(ship->tilt, 0), kLayerShadowed,
                 kDrawTransparent);
  }
}

void onPlayerHit(CPlayer* ship, int32_t otherGroup, int32_t damage) {
  (void)otherGroup;
  if (ship->shield > 0) {
    // What the shield cannot absorb is lost, not passed on to the armor.
    ship->shield -= damage;
    if (ship->shield < 0) ship->shield = 0;
  } else {
    // Armor may run far below 0, but stops at the end of its range: enemies deal their own
    // armor, which a data file may set to anything.
    const int64_t armor = int64_t{ship->armor} - damage;
    ship->armor = static_cast<int32_t>(std::clamp<int64_t>(armor, INT32_MIN, INT32_MAX));
  }
}

void releasePlayer(CPlayer* ship) {
  delete ship;
}
