#pragma once
// Seven collision groups of boxes, tested pair by pair once per frame.
//
// Objects call addCollider when they are made; the collider points at their position, size and
// collidable flag, which the pass reads at test time. A collider is never removed by its owner:
// the pass drops it lazily once the flag it points at is 0, and groupsRelease drops the rest.
// The pass runs as the first entry of the late-update list (resetPlayfield puts it there), so it
// sees every object after its update and before any trigger.
//
// A hit callback runs inside the pass, for each side of an overlapping pair. It may clear its
// owner's collidable flag (a shot that hits only once does) and change its own counters; it must
// not clear the owner's alive flag, add colliders, or free anything (runtime/object_list.h).
// The owner keeps the pointed-at fields alive until its collidable flag is 0 and the pass has
// run once more, or until groupsRelease.

#include <cstddef>
#include <cstdint>

#include "base/pairs.h"

constexpr int32_t kGroupCount = 7;
constexpr int32_t kGroupPlayer = 0;
constexpr int32_t kGroupPlayerShots = 1;
constexpr int32_t kGroupEnemies = 2;
constexpr int32_t kGroupEnemyShots = 3;
// Solid things that the ship, its shots and the options all meet; a shot that hits one leaves no
// explosion. Nothing joins it yet.
constexpr int32_t kGroupObstacles = 4;
// Things only the ship meets (to pick up, say). Nothing joins it yet.
constexpr int32_t kGroupShipOnly = 5;
constexpr int32_t kGroupOptions = 6;

using HitCallback = void (*)(void* owner, int32_t otherGroup, int32_t otherValue);

struct CCollider {
  void* owner = nullptr;
  Vec2* ownerPos = nullptr;  // kept with the collider, not read by the pass
  Vec2* hitPos = nullptr;    // top-left of the box, read at test time
  IntPair* size = nullptr;   // read at test time
  int32_t* alive = nullptr;  // the owner's collidable flag
  int32_t value = 0;         // handed to the other side of a hit
  HitCallback callback = nullptr;
};

// realloc; a table that cannot grow is kept as it was.
void* growTable(void* table, size_t bytes);

struct CCollisionGroups {
  CCollider** entries[kGroupCount] = {};
  int32_t capacity[kGroupCount] = {};
  int32_t count[kGroupCount] = {};
  void* (*grow)(void* table, size_t bytes) = growTable;  // tests make it fail
};

void groupsInit(CCollisionGroups& groups);
void groupsRelease(CCollisionGroups& groups);
// When memory runs out the collider is not added: its owner then never collides.
void addCollider(CCollisionGroups& groups, void* owner, Vec2* ownerPos, Vec2* hitPos, IntPair* size,
                 int32_t value, int32_t group, int32_t* alive, HitCallback callback);
void collisionPass(CCollisionGroups* groups, double frameTime);

// Typed hit callbacks: addCollider(..., hitThunk<onPlayerHit>).
template <typename F>
struct HitOwner;
template <typename T>
struct HitOwner<void (*)(T*, int32_t, int32_t)> {
  using Type = T;
};
template <auto Fn>
void hitThunk(void* owner, int32_t otherGroup, int32_t otherValue) {
  Fn(static_cast<typename HitOwner<decltype(Fn)>::Type*>(owner), otherGroup, otherValue);
}
