#include "objects/weapon.h"

#include "objects/body.h"

CWeapon* createWeapon(CScreen& screen, const CWeapon* prototype, int32_t bulletGroup) {
  if (!prototype) return nullptr;
  auto* weapon = new CWeapon;
  weapon->icon = prototype->icon;
  weapon->firingSound = prototype->firingSound;
  weapon->reloadTime = prototype->reloadTime;
  weapon->reloadTimer = 0.0;
  weapon->bulletGroup = bulletGroup;
  // A bullet kind the game does not know leaves the weapon without ammunition.
  if (CBullet* bullet = makeBulletPrototype(screen, prototype->bulletName)) {
    weapon->bulletPrototype.velocity = bullet->velocity;
    weapon->bulletPrototype.size = bullet->size;
    weapon->bulletPrototype.drawOffset = bullet->drawOffset;
    weapon->bulletPrototype.frame = bullet->frame;
    weapon->bulletPrototype.damage = bullet->damage;
    weapon->bulletPrototype.sheet = bullet->sheet;
    weapon->hasBullet = true;
    delete bullet;
  }
  return weapon;
}

void releaseWeapon(CWeapon* weapon) {
  delete weapon;
}

void tickWeapon(CWeapon& weapon, double frameTime) {
  weapon.reloadTimer -= frameTime;
}

void fireWeapon(CWeapon& weapon, Vec2 at) {
  if (!weapon.hasBullet) return;
  if (weapon.reloadTimer > 0.0) return;
  // Shots come at whole frames: whatever the timer ran past zero is dropped.
  weapon.reloadTimer = weapon.reloadTime;
  spawnBullet(weapon.bulletPrototype, at, weapon.bulletGroup);
  if (weapon.firingSound >= 0) playGameEffect(weapon.firingSound);
}
