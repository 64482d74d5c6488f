#pragma once
// The player's ship. It has no update entry: its controller steers it and runs its update.

#include <cstdint>
#include <vector>

#include "base/pairs.h"
#include "base/playfield_size.h"
#include "objects/weapon.h"

struct CGame;

struct CPlayer {
  Vec2 pos;      // drawn last frame (top-left of the hit box)
  Vec2 nextPos;  // target from the controller, inside the ship's limits below
  Vec2 hitPos;   // the target taken by the last update; tested and drawn
  IntPair size{10, 10};
  int32_t armor = 10;   // loses damage once the shield is empty; may go below 0
  int32_t shield = 10;  // loses damage first; never below 0
  int32_t alive = -1;   // draw and collision entries; nothing clears it
  CSpriteSheet* sheet = nullptr;
  IntPair drawOffset{11, 13};
  int32_t tilt = 0;              // 0 still, 1 moving left, 2 moving right: the sheet column drawn
  std::vector<CWeapon> weapons;  // weaponCapacity slots, weaponCount in use
  int32_t weaponCount = 0;
  int32_t weaponCapacity = 4;
  int32_t currentWeapon = 0;
  int32_t firing = 0;  // -1 while the fire input is held
};

// Where moveShipTo lets the hit box's corner go: the 10 x 10 box keeps 5 pixels from either
// side of the field, 9 from its top and 6 from its bottom.
constexpr double kShipMinX = 5.0;
constexpr double kShipMaxX = kPlayfieldWidth - 15.0;
constexpr double kShipMinY = 9.0;
constexpr double kShipMaxY = kPlayfieldHeight - 16.0;

CPlayer* createPlayer(CGame& game);
void moveShipTo(CPlayer* ship, Vec2 target);
void updatePlayer(CPlayer* ship, double frameTime);
void drawPlayer(CPlayer* ship);
void onPlayerHit(CPlayer* ship, int32_t otherGroup, int32_t damage);
void releasePlayer(CPlayer* ship);
