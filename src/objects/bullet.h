#pragma once
// Bullets: straight flight, animated by the clock, gone after their first hit or off the
// playfield.

#include <cstdint>
#include <string>

#include "base/pairs.h"

struct CScreen;
struct CSpriteSheet;

struct CBullet {
  Vec2 pos;      // drawn last frame (top-left of the hit box)
  Vec2 nextPos;  // after this frame's move; the collision test reads it
  Vec2 velocity;
  IntPair size;
  IntPair drawOffset;
  IntPair frame;
  int32_t damage = 0;
  int32_t alive = 0;
  int32_t collidable = 0;
  CSpriteSheet* sheet = nullptr;
};

// The built-in prototype for a bullet kind (exact, case-sensitive), or null; its sheet is loaded
// into the screen's image store.
CBullet* makeBulletPrototype(CScreen& screen, const std::string& kind);
void spawnBullet(const CBullet& prototype, Vec2 at, int32_t group);
void updateBullet(CBullet* bullet, double dt);
void drawBullet(CBullet* bullet);
void onBulletHit(CBullet* bullet, int32_t otherGroup, int32_t otherValue);
void releaseBullet(CBullet* bullet);
