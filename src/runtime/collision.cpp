#include "runtime/collision.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "base/loop_clones.h"

namespace {

constexpr int32_t kFirstCapacity = 16;

struct GroupPair {
  int32_t outer;
  int32_t inner;
};

// Ship, then the player's shots, then the options, each against what can hurt them.
constexpr GroupPair kPairs[] = {
    {kGroupPlayer, kGroupEnemies},        {kGroupPlayer, kGroupEnemyShots},
    {kGroupPlayerShots, kGroupEnemies},   {kGroupPlayer, kGroupObstacles},
    {kGroupPlayerShots, kGroupObstacles}, {kGroupPlayer, kGroupShipOnly},
    {kGroupOptions, kGroupEnemies},       {kGroupOptions, kGroupEnemyShots},
    {kGroupOptions, kGroupObstacles}};

// The inner group's boxes as last read: their edges side by side, so that the search for an
// overlap is a plain scan over arrays. A dead box has a NaN left edge, which no test passes.
// Nothing but a callback changes a box, a flag or a table during the pass, so the copy is
// good until the next callback and is read again after every one.
struct InnerBoxes {
  std::vector<double> left, top, right, bottom;  // x, y, x + width, y + height
  int32_t count = 0;
};

// Kept between passes: it only grows, to the largest group seen.
InnerBoxes& innerBoxes() {
  static InnerBoxes boxes;
  return boxes;
}

void readBoxes(InnerBoxes& boxes, const CCollisionGroups& groups, int32_t group, int32_t to) {
  const auto size = static_cast<size_t>(to);
  if (boxes.left.size() < size) {
    for (auto* edge : {&boxes.left, &boxes.top, &boxes.right, &boxes.bottom}) {
      edge->resize(std::max(size, 2 * edge->size()));
    }
  }
  CCollider* const* table = groups.entries[group];
  for (int32_t j = 0; j < to; ++j) {
    const CCollider* b = table[j];
    const Vec2& p = *b->hitPos;
    const IntPair& s = *b->size;
    boxes.left[j] = *b->alive == 0 ? std::numeric_limits<double>::quiet_NaN() : p.x;
    boxes.top[j] = p.y;
    boxes.right[j] = p.x + s.x;
    boxes.bottom[j] = p.y + s.y;
  }
  boxes.count = to;
}

// The first copied box that overlaps a's, inclusive on every edge like overlaps(); `to` when
// there is none. Eight at a time, without branches inside a block, so that it vectorises.
int32_t firstOverlap(const InnerBoxes& boxes, int32_t to, double ax, double ay, double ar,
                     double ab) {
  const double* __restrict l = boxes.left.data();
  const double* __restrict t = boxes.top.data();
  const double* __restrict r = boxes.right.data();
  const double* __restrict b = boxes.bottom.data();
  constexpr int32_t kBlock = 8;
  int32_t j = 0;
  for (; j + kBlock <= to; j += kBlock) {
    int64_t any = 0;
    BLOCK_LOOP
    for (int32_t k = 0; k < kBlock; ++k) {
      any |= (ar >= l[j + k]) & (r[j + k] >= ax) & (ab >= t[j + k]) & (b[j + k] >= ay);
    }
    if (any != 0) break;
  }
  for (; j < to; ++j) {
    if ((ar >= l[j]) & (r[j] >= ax) & (ab >= t[j]) & (b[j] >= ay)) return j;
  }
  return to;
}

// Inclusive on every edge: boxes that only touch overlap.
bool overlaps(const CCollider* a, const CCollider* b) {
  const Vec2& ap = *a->hitPos;
  const Vec2& bp = *b->hitPos;
  const IntPair& as = *a->size;
  const IntPair& bs = *b->size;
  return ap.x + as.x >= bp.x && bp.x + bs.x >= ap.x && ap.y + as.y >= bp.y && bp.y + bs.y >= ap.y;
}

// a against the inner slots from `from` up to m, reading every slot and box afresh.
void scanSlots(CCollisionGroups& groups, GroupPair pair, CCollider* a, int32_t from, int32_t m) {
  for (int32_t j = from; j < m; ++j) {
    CCollider* b = groups.entries[pair.inner][j];
    if (*b->alive == 0) continue;
    if (*a->alive != -1) break;  // spent by an earlier hit: touches nothing more
    if (!overlaps(a, b)) continue;
    a->callback(a->owner, pair.inner, b->value);
    b->callback(b->owner, pair.outer, a->value);
  }
}

// Copies of the inner boxes a pair may make before it reads slots directly: enough for the hits
// of a frame, few enough that a pair where everything hits costs little more than direct reads.
constexpr int32_t kMaxCopies = 8;

// Each live collider of the outer group against the inner group's, in slot order: over the copy
// up to the first hit, then, since a callback may change anything (and add colliders, moving
// either table), directly for the rest of that collider's scan.
void testPair(CCollisionGroups& groups, GroupPair pair) {
  InnerBoxes& boxes = innerBoxes();
  bool stale = true;
  int32_t copies = 0;
  const int32_t n = groups.count[pair.outer];
  for (int32_t i = 0; i < n; ++i) {
    CCollider* a = groups.entries[pair.outer][i];
    if (*a->alive == 0) continue;
    const int32_t m = groups.count[pair.inner];
    // Spent (any flag but -1): it would stop at the first live collider it met.
    if (*a->alive != -1) continue;
    if (stale || boxes.count != m) {
      if (copies == kMaxCopies) {
        scanSlots(groups, pair, a, 0, m);
        continue;
      }
      readBoxes(boxes, groups, pair.inner, m);
      ++copies;
      stale = false;
    }
    const Vec2& ap = *a->hitPos;
    const IntPair& as = *a->size;
    const int32_t j = firstOverlap(boxes, m, ap.x, ap.y, ap.x + as.x, ap.y + as.y);
    if (j == m) continue;
    CCollider* b = groups.entries[pair.inner][j];
    a->callback(a->owner, pair.inner, b->value);
    b->callback(b->owner, pair.outer, a->value);
    stale = true;
    scanSlots(groups, pair, a, j + 1, m);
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

// Keeps a free slot after the last collider, doubling a full table; false when it stays full.
bool makeRoom(CCollisionGroups& groups, int32_t group) {
  if (groups.count[group] < groups.capacity[group]) return true;
  if (groups.capacity[group] > std::numeric_limits<int32_t>::max() / 2) return false;
  const int32_t capacity = groups.capacity[group] > 0 ? groups.capacity[group] * 2 : kFirstCapacity;
  void* grown =
      groups.grow(groups.entries[group], static_cast<size_t>(capacity) * sizeof(CCollider*));
  if (!grown) return false;
  groups.entries[group] = static_cast<CCollider**>(grown);
  groups.capacity[group] = capacity;
  return true;
}

}  // namespace

void* growTable(void* table, size_t bytes) {
  return std::realloc(table, bytes);
}

void groupsInit(CCollisionGroups& groups) {
  for (int32_t g = 0; g < kGroupCount; ++g) {
    groups.entries[g] = static_cast<CCollider**>(std::calloc(kFirstCapacity, sizeof(CCollider*)));
    groups.capacity[g] = groups.entries[g] ? kFirstCapacity : 0;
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
  // A table that could not grow after the last add tries again here before it takes one more.
  if (!makeRoom(groups, group)) return;
  auto* collider =
      new (std::nothrow) CCollider{owner, ownerPos, hitPos, size, alive, value, callback};
  if (!collider) return;
  groups.entries[group][groups.count[group]++] = collider;
  makeRoom(groups, group);
}

void collisionPass(CCollisionGroups* groups, double frameTime) {
  (void)frameTime;
  for (const GroupPair& pair : kPairs) testPair(*groups, pair);
  for (int32_t g = 1; g < kGroupCount; ++g) sweepGroup(*groups, g);
}
