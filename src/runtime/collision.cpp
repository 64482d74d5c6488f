#include "runtime/collision.h"

#include <cstdlib>

namespace {

constexpr int32_t kFirstCapacity = 16;

struct GroupPair {
  int32_t outer;
  int32_t inner;
};

// Ship, then the player's shots, then the options, each against what can hurt them.
constexpr GroupPair kPairs[] = {{0, 2}, {0, 3}, {1, 2}, {0, 4}, {1, 4},
                                {0, 5}, {6, 2}, {6, 3}, {6, 4}};

// Inclusive on every edge: boxes that only touch overlap.
bool overlaps(const CCollider* a, const CCollider* b) {
  const Vec2& ap = *a->hitPos;
  const Vec2& bp = *b->hitPos;
  const IntPair& as = *a->size;
  const IntPair& bs = *b->size;
  return ap.x + as.x >= bp.x && bp.x + bs.x >= ap.x && ap.y + as.y >= bp.y && bp.y + bs.y >= ap.y;
}

// A callback may add colliders and so move either table: slots are read afresh every time.
void testPair(CCollisionGroups& groups, GroupPair pair) {
  const int32_t n = groups.count[pair.outer];
  for (int32_t i = 0; i < n; ++i) {
    CCollider* a = groups.entries[pair.outer][i];
    if (*a->alive == 0) continue;
    const int32_t m = groups.count[pair.inner];
    for (int32_t j = 0; j < m; ++j) {
      CCollider* b = groups.entries[pair.inner][j];
      if (*b->alive == 0) continue;
      if (*a->alive != -1) break;  // spent by an earlier hit: touches nothing more
      if (!overlaps(a, b)) continue;
      a->callback(a->owner, pair.inner, b->value);
      b->callback(b->owner, pair.outer, a->value);
    }
  }
}

// Dead colliders are freed and the last one moves into the gap; the order is not kept.
void sweepGroup(CCollisionGroups& groups, int32_t group) {
  const int32_t limit = groups.count[group];
  CCollider** table = groups.entries[group];  // nothing adds colliders during the sweep
  int32_t j = 0;
  while (j < limit && j < groups.count[group]) {
    if (*table[j]->alive != 0) {
      ++j;
      continue;
    }
    delete table[j];
    const int32_t last = --groups.count[group];
    if (j < last) {
      table[j] = table[last];
      table[last] = nullptr;
    } else {
      table[j] = nullptr;
      break;
    }
  }
}

}  // namespace

void groupsInit(CCollisionGroups& groups) {
  for (int32_t g = 0; g < kGroupCount; ++g) {
    groups.entries[g] = static_cast<CCollider**>(std::calloc(kFirstCapacity, sizeof(CCollider*)));
    groups.capacity[g] = kFirstCapacity;
    groups.count[g] = 0;
  }
}

void groupsRelease(CCollisionGroups& groups) {
  for (int32_t g = 0; g < kGroupCount; ++g) {
    for (int32_t i = 0; i < groups.count[g]; ++i) {
      delete groups.entries[g][i];
      groups.entries[g][i] = nullptr;
    }
    std::free(groups.entries[g]);
    groups.entries[g] = nullptr;
    groups.count[g] = 0;
  }
}

void addCollider(CCollisionGroups& groups, void* owner, Vec2* ownerPos, Vec2* hitPos, IntPair* size,
                 int32_t value, int32_t group, int32_t* alive, HitCallback callback) {
  auto* collider = new CCollider{owner, ownerPos, hitPos, size, alive, value, callback};
  groups.entries[group][groups.count[group]++] = collider;
  if (groups.count[group] >= groups.capacity[group]) {
    groups.capacity[group] *= 2;
    groups.entries[group] = static_cast<CCollider**>(std::realloc(
        groups.entries[group], static_cast<size_t>(groups.capacity[group]) * sizeof(CCollider*)));
  }
}

void collisionPass(CCollisionGroups* groups, double frameTime) {
  (void)frameTime;
  for (const GroupPair& pair : kPairs) testPair(*groups, pair);
  for (int32_t g = 1; g < kGroupCount; ++g) sweepGroup(*groups, g);
}
