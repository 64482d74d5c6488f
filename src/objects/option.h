#pragma once
// Option pods: small armed pods that their formation lays out around the ship.

#include <cstdint>
#include <string>

#include "base/pairs.h"
#include "objects/weapon.h"

struct CGame;

struct COption {
  Vec2 pos;               // drawn last frame
  Vec2 nextPos;           // after this frame's move; tested and drawn next
  Vec2 target;            // assigned by the formation
  double maxStep = 64.0;  // pixels per frame, not scaled by the frame time
  IntPair size{16, 16};
  int32_t armor = 2500;
  int32_t alive = -1;
  int32_t collidable = -1;
  CSpriteSheet* sheet = nullptr;
  IntPair drawOffset{0, 0};
  CWeapon weapon;
};

// Null unless kind is "iter2".
COption* createOption(CGame& game, const std::string& kind, Vec2 at);
void updateOption(COption* option, double frameTime);
void drawOption(COption* option);
void onOptionHit(COption* option, int32_t otherGroup, int32_t otherValue);
void releaseOption(COption* option);
