// The collision pass against a plain reading of its rules, on random worlds whose callbacks kill,
// move and add colliders: every callback, in order, and every group afterwards must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "runtime/collision.h"

namespace {

struct Call {
  int32_t body, otherGroup, otherValue;
  bool operator==(const Call&) const = default;
};

struct World;

struct Body {
  World* world = nullptr;
  int32_t id = 0;
  int32_t group = 0;
  Vec2 pos;
  IntPair size{6, 6};
  int32_t collidable = -1;
  int32_t value = 1;
  int32_t effect = 0;  // what a hit does to the body: see onHit
};

struct World {
  CCollisionGroups groups;
  std::deque<Body> bodies;  // stable addresses
  std::vector<Call> calls;
  uint32_t seed = 1;

  uint32_t next() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
  Body& add(int32_t group, Vec2 pos, int32_t effect);
};

void onHit(Body* body, int32_t otherGroup, int32_t otherValue) {
  World& w = *body->world;
  w.calls.push_back({body->id, otherGroup, otherValue});
  switch (body->effect) {
    case 1:  // spent by its first hit, like a shot
      body->collidable = 0;
      break;
    case 2:  // moves away, or onto the next box
      body->pos.x += 7;
      break;
    case 3:  // adds a box where it stands, to the group of what hit it, once
      body->effect = 0;
      w.add(otherGroup, body->pos, 1);
      break;
    case 4:  // a flag that is neither alive nor dead
      body->collidable = 1;
      break;
    case 5:  // grows, and so overlaps more
      body->size = IntPair(body->size.x + 9, body->size.y + 9);
      break;
    default:
      break;
  }
}

Body& World::add(int32_t group, Vec2 pos, int32_t effect) {
  Body& b = bodies.emplace_back();
  b.world = this;
  b.id = static_cast<int32_t>(bodies.size());
  b.group = group;
  b.pos = pos;
  b.effect = effect;
  b.value = b.id * 10;
  addCollider(groups, &b, &b.pos, &b.pos, &b.size, b.value, group, &b.collidable, hitThunk<onHit>);
  return b;
}

// The pass as its rules read, slot by slot through the pointers, then the sweep.
void referencePass(CCollisionGroups& g) {
  const int32_t pairs[][2] = {{0, 2}, {0, 3}, {1, 2}, {0, 4}, {1, 4},
                              {0, 5}, {6, 2}, {6, 3}, {6, 4}};
  for (const auto& pair : pairs) {
    const int32_t o = pair[0], in = pair[1];
    const int32_t n = g.count[o];
    for (int32_t i = 0; i < n; ++i) {
      CCollider* a = g.entries[o][i];
      if (*a->alive == 0) continue;
      const int32_t m = g.count[in];
      for (int32_t j = 0; j < m; ++j) {
        CCollider* b = g.entries[in][j];
        if (*b->alive == 0) continue;
        if (*a->alive != -1) break;
        const Vec2 ap = *a->hitPos, bp = *b->hitPos;
        const IntPair as = *a->size, bs = *b->size;
        if (ap.x + as.x >= bp.x && bp.x + bs.x >= ap.x && ap.y + as.y >= bp.y &&
            bp.y + bs.y >= ap.y) {
          a->callback(a->owner, in, b->value);
          b->callback(b->owner, o, a->value);
        }
      }
    }
  }
  for (int32_t grp = 1; grp < kGroupCount; ++grp) {
    const int32_t limit = g.count[grp];
    int32_t j = 0;
    while (j < limit && j < g.count[grp]) {
      if (*g.entries[grp][j]->alive != 0) {
        ++j;
        continue;
      }
      delete g.entries[grp][j];
      const int32_t last = --g.count[grp];
      if (j < last) {
        g.entries[grp][j] = g.entries[grp][last];
        g.entries[grp][last] = nullptr;
      } else {
        g.entries[grp][j] = nullptr;
        break;
      }
    }
  }
}

// The same world twice over: one copy for the pass, one for the reference.
void build(World& w, uint32_t seed, int32_t perGroup, int32_t spread) {
  w.seed = seed;
  groupsInit(w.groups);
  const int32_t counts[kGroupCount] = {
      1, perGroup, perGroup, perGroup, perGroup / 4 + 1, perGroup / 4, perGroup / 8 + 1};
  for (int32_t group = 0; group < kGroupCount; ++group) {
    for (int32_t k = 0; k < counts[group]; ++k) {
      const Vec2 at(static_cast<double>(w.next() % static_cast<uint32_t>(spread)),
                    static_cast<double>(w.next() % static_cast<uint32_t>(spread)));
      Body& b = w.add(group, at, static_cast<int32_t>(w.next() % 6));
      if (w.next() % 13 == 0) b.collidable = 0;        // already dead
      if (w.next() % 29 == 0) b.pos.x = std::nan("");  // a box at no place
      if (w.next() % 31 == 0) b.pos.y = std::numeric_limits<double>::infinity();
    }
  }
}

std::vector<std::vector<int32_t>> groupIds(const CCollisionGroups& g) {
  std::vector<std::vector<int32_t>> ids(kGroupCount);
  for (int32_t grp = 0; grp < kGroupCount; ++grp) {
    for (int32_t j = 0; j < g.count[grp]; ++j) {
      ids[grp].push_back(static_cast<const Body*>(g.entries[grp][j]->owner)->id);
    }
  }
  return ids;
}

TEST(CollisionReference, PassAgreesWithThePlainRulesOnRandomWorlds) {
  struct Density {
    int32_t perGroup, spread;
  };
  // From a crowd where almost every pair overlaps to a wide field where few do.
  const Density densities[] = {{6, 12}, {20, 40}, {40, 120}, {120, 176}, {300, 240}};
  for (const Density& d : densities) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      World fast, plain;
      build(fast, seed, d.perGroup, d.spread);
      build(plain, seed, d.perGroup, d.spread);
      // Three frames, so the sweep's reordering and the added boxes are tested too.
      for (int frame = 0; frame < 3; ++frame) {
        collisionPass(&fast.groups, 0.01);
        referencePass(plain.groups);
        ASSERT_EQ(fast.calls, plain.calls) << d.perGroup << " a group over " << d.spread
                                           << ", seed " << seed << ", frame " << frame;
        ASSERT_EQ(groupIds(fast.groups), groupIds(plain.groups))
            << d.perGroup << " a group over " << d.spread << ", seed " << seed << ", frame "
            << frame;
      }
      EXPECT_FALSE(fast.calls.empty() && d.spread < 100) << "a crowd with no hit tests nothing";
      groupsRelease(fast.groups);
      groupsRelease(plain.groups);
    }
  }
}

}  // namespace
