#pragma once
// Weapons, carried by value by every shooter; weapon prototypes from the data files are records
// of the same layout.

#include <cstdint>
#include <string>

#include "objects/bullet.h"

struct CWeapon {
  CSpriteSheet* icon = nullptr;  // nothing draws it
  int32_t firingSound = 0;       // wave handle; 0 when the prototype names none
  double reloadTime = 0.0;
  double reloadTimer = 0.0;  // may fire at 0 or less
  int32_t bulletGroup = 0;   // 1 player's side, 3 enemies' side
  CBullet bulletPrototype;   // position and flags unused
  std::string name;          // prototypes only
  std::string bulletName;    // prototypes only
  // Whether a bullet prototype could be built; a weapon without one never fires.
  bool hasBullet = false;
};

// A new weapon made from the prototype, or null without one; its bullet's sheet is loaded into the
// screen's image store. Callers copy it into their record and release the returned one.
CWeapon* createWeapon(CScreen& screen, const CWeapon* prototype, int32_t bulletGroup);
void releaseWeapon(CWeapon* weapon);
void tickWeapon(CWeapon& weapon, double frameTime);
void fireWeapon(CWeapon& weapon, Vec2 at);
