/*
 * Drives the collision pass with small boxes and checks who is called, in what order, and what
 * each group's table holds afterwards. A test makes boxes, registers them through add, and runs
 * pass; the callback logs each hit, and may clear its box's flag or register further boxes while
 * the pass is still running. The log and the pointer to the current groups are globals, because
 * the callback is handed only its own box; SetUp resets both. The groups hold pointers into the
 * boxes, so these are kept in a deque, and a test that empties the deque in mid-run first releases
 * the groups.
 */
#include "runtime/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

struct Hit {
  int32_t self;  // the box's own group
  int32_t otherGroup;
  int32_t otherValue;
  bool operator==(const Hit&) const = default;
};

std::vector<Hit> hits;  // every callback, in call order
CCollisionGroups* activeGroups = nullptr;

// A collider keeps pointers to pos, size and collidable, not copies, so a registered box must stay
// where it is, and a change to these fields after add takes effect in the next pass.
struct Box {
  int32_t group = 0;
  Vec2 pos;
  IntPair size{10, 10};
  int32_t collidable = -1;
  int32_t dieOnHit = 0;
  int32_t hitCount = 0;
  std::vector<Box*> spawnOnHit;  // registered by the first hit
};

void add(Box& box, int32_t value = 0);

void onBoxHit(Box* box, int32_t otherGroup, int32_t otherValue) {
  hits.push_back({box->group, otherGroup, otherValue});
  ++box->hitCount;
  // Only the flag changes here. The entry stays in its table until the sweep at the end of the
  // pass, so the tables are not reordered while pairs are being tested.
  if (box->dieOnHit) box->collidable = 0;
  for (Box* spawned : box->spawnOnHit) add(*spawned);
  box->spawnOnHit.clear();
}

void add(Box& box, int32_t value) {
  addCollider(*activeGroups, &box, &box.pos, &box.pos, &box.size, value, box.group, &box.collidable,
              hitThunk<onBoxHit>);
}

class CollisionTest : public testing::Test {
 protected:
  void SetUp() override {
    hits.clear();
    groupsInit(groups);
    activeGroups = &groups;
  }
  void TearDown() override {
    groupsRelease(groups);
    activeGroups = nullptr;
  }

  // A box of the group at the point; boxes live as long as the test.
  Box& box(int32_t group, double x = 0, double y = 0) {
    Box& b = boxes.emplace_back();
    b.group = group;
    b.pos = Vec2(x, y);
    return b;
  }
  Box& added(int32_t group, double x = 0, double y = 0) {
    Box& b = box(group, x, y);
    add(b);
    return b;
  }
  std::vector<Box*> members(int32_t group) const {
    std::vector<Box*> result;
    for (int32_t i = 0; i < groups.count[group]; ++i)
      result.push_back(static_cast<Box*>(groups.entries[group][i]->owner));
    return result;
  }
  void pass() { collisionPass(&groups, 0.01); }

  CCollisionGroups groups;
  std::deque<Box> boxes;  // stable addresses
};

TEST_F(CollisionTest, InitGivesEveryGroupAnEmptyTableOfSixteen) {
  for (int32_t g = 0; g < kGroupCount; ++g) {
    EXPECT_EQ(groups.capacity[g], 16);
    EXPECT_EQ(groups.count[g], 0);
    ASSERT_NE(groups.entries[g], nullptr);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(groups.entries[g][i], nullptr);
  }
  added(3);
  groupsRelease(groups);
  for (int32_t g = 0; g < kGroupCount; ++g) {
    EXPECT_EQ(groups.entries[g], nullptr);
    EXPECT_EQ(groups.count[g], 0);
  }
  groupsInit(groups);
}

TEST_F(CollisionTest, AddColliderStoresItsArgumentsAndDoublesWhenFull) {
  Box& first = box(2);
  addCollider(groups, &first, &first.pos, &first.pos, &first.size, 42, 2, &first.collidable,
              hitThunk<onBoxHit>);
  const CCollider* c = groups.entries[2][0];
  EXPECT_EQ(c->owner, &first);
  EXPECT_EQ(c->hitPos, &first.pos);
  EXPECT_EQ(c->size, &first.size);
  EXPECT_EQ(c->alive, &first.collidable);
  EXPECT_EQ(c->value, 42);

  // With the first box this makes 15 entries, one short of the 16 slots. The sixteenth still goes
  // into the old table's last slot and doubles the table to 32 at once, and the 32nd doubles it to
  // 64 in the same way.
  for (int32_t i = 1; i < 15; ++i) added(2);
  EXPECT_EQ(groups.count[2], 15);
  EXPECT_EQ(groups.capacity[2], 16);
  Box& sixteenth = added(2);
  EXPECT_EQ(groups.count[2], 16);
  EXPECT_EQ(groups.capacity[2], 32);
  EXPECT_EQ(members(2).front(), &first);
  EXPECT_EQ(members(2).back(), &sixteenth);
  for (int32_t i = 16; i < 32; ++i) added(2);
  EXPECT_EQ(groups.capacity[2], 64);
  EXPECT_EQ(groups.capacity[1], 16);
}

// Takes the place of the groups' grow function and answers as realloc does when memory runs out:
// null, with the old block left alone.
void* neverGrows(void*, size_t) {
  return nullptr;
}

// Out of memory, a full table keeps its colliders and refuses new ones; it grows again later.
TEST_F(CollisionTest, ATableThatCannotGrowRefusesNewColliders) {
  groups.grow = neverGrows;
  for (int32_t i = 0; i < 16; ++i) added(2, 20.0 * i);
  EXPECT_EQ(groups.count[2], 16);
  EXPECT_EQ(groups.capacity[2], 16);
  Box& refused = added(2);
  EXPECT_EQ(groups.count[2], 16);
  const std::vector<Box*> kept = members(2);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), &refused), 0);
  // The boxes stand at 0, 20, 40 and so on. The ship spans 155 to 165, so it misses the box at 140
  // to 150 and meets only the one at 160 to 170, in the middle of the table.
  Box& ship = added(0, 155.0);
  pass();
  EXPECT_EQ(ship.hitCount, 1) << "the full table is still tested";

  groups.grow = growTable;
  // The table is still full at 16, so this add has to grow it before it can store the entry. The
  // earlier refusal must not have left the group unable to grow.
  Box& later = added(2);
  EXPECT_EQ(groups.capacity[2], 32);
  EXPECT_EQ(members(2).back(), &later);
}

TEST_F(CollisionTest, BoxesOverlapInclusivelyOnEveryEdge) {
  // Touching counts: at x = 10 the test 0 + 10 >= 10 holds, while at 10.01 it fails. The negative
  // offsets check the same edge from the other side.
  struct Case {
    double x, y;
    bool hit;
  };
  // The ship is 10 x 10 at (0, 0), the enemy 10 x 10 at (x, y).
  const Case cases[] = {
      {10, 0, true},      {10.01, 0, false},  {0, 10, true},
      {0, 10.5, false},   {-10, -10, true},   {-10.01, 0, false},
      {0, -10.01, false}, {9.99, 9.99, true}, {3, -4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    hits.clear();
    // The colliders must go before boxes.clear(), since they point into the boxes.
    groupsRelease(groups);
    groupsInit(groups);
    boxes.clear();
    Box& ship = box(0);
    add(ship, 1000);
    Box& enemy = box(2, c.x, c.y);
    add(enemy, 3);
    pass();
    if (c.hit) {
      // The box of the outer group is called first, with the other's group and value, then the
      // inner one: the ship gets 2 and 3, the enemy 0 and 1000.
      EXPECT_EQ(hits, (std::vector<Hit>{{0, 2, 3}, {2, 0, 1000}}));
    } else {
      EXPECT_TRUE(hits.empty());
    }
  }
}

TEST_F(CollisionTest, NinePairsInTheirOrderAndGroupFiveMeetsOnlyTheShip) {
  // All seven boxes lie on the same spot, so only the list of pairs decides who meets whom. The
  // value 100 + g lets each hit name its partner: pair 0 and 5 logs {0, 5, 105}, then {5, 0, 100}.
  for (int32_t g = 0; g < kGroupCount; ++g) add(box(g), 100 + g);
  pass();
  const std::pair<int32_t, int32_t> order[] = {{0, 2}, {0, 3}, {1, 2}, {0, 4}, {1, 4},
                                               {0, 5}, {6, 2}, {6, 3}, {6, 4}};
  std::vector<Hit> expected;
  for (auto [outer, inner] : order) {
    expected.push_back({outer, inner, 100 + inner});
    expected.push_back({inner, outer, 100 + outer});
  }
  EXPECT_EQ(hits, expected);
}

TEST_F(CollisionTest, SpentShotHitsOnlyTheFirstLiveEnemy) {
  Box& dead = added(2);
  dead.collidable = 0;
  Box& first = added(2);
  Box& second = added(2);
  Box& shot = added(1);
  shot.dieOnHit = -1;
  pass();
  EXPECT_EQ(dead.hitCount, 0);
  EXPECT_EQ(first.hitCount, 1);
  EXPECT_EQ(second.hitCount, 0);
  EXPECT_EQ(shot.hitCount, 1);
  EXPECT_EQ(members(1), std::vector<Box*>{});
  // The sweep frees slot 0 and fills it with the last entry, so the order turns from dead, first,
  // second into second, first.
  EXPECT_EQ(members(2), (std::vector<Box*>{&second, &first}));
}

TEST_F(CollisionTest, FlagThatIsNotExactlyMinusOneTouchesNothing) {
  Box& odd = added(1);
  // Neither the live value -1 nor the dead value 0. The boxes overlap, so only the flag can keep
  // them from hitting.
  odd.collidable = 1;
  Box& enemy = added(2);
  pass();
  EXPECT_EQ(odd.hitCount, 0);
  EXPECT_EQ(enemy.hitCount, 0);
}

TEST_F(CollisionTest, EnemyKilledByAShotIsNotTestedAgainstTheOptions) {
  Box& enemy = added(2);
  enemy.dieOnHit = -1;
  Box& shot = added(1);
  Box& option = added(6);
  pass();
  // Shots meet enemies before options do, so the enemy's flag is already 0 when the option's turn
  // comes, though its entry leaves the table only in the sweep.
  EXPECT_EQ(hits, (std::vector<Hit>{{1, 2, 0}, {2, 1, 0}}));
  EXPECT_EQ(option.hitCount, 0);
  EXPECT_EQ(shot.hitCount, 1);
  EXPECT_EQ(groups.count[2], 0);
}

TEST_F(CollisionTest, CollidersAddedByACallbackWaitForAFreshCount) {
  // Fifteen shots over fifteen enemies: both tables are one short of growing when the first
  // enemy's first hit adds a shot and an enemy.
  std::vector<Box*> shots, enemies;
  for (int32_t i = 0; i < 15; ++i) enemies.push_back(&added(2));
  for (int32_t i = 0; i < 15; ++i) shots.push_back(&added(1));
  // These two are made but not registered; the callback adds them in mid-pass, and each becomes
  // the 16th entry of its table, which makes that table grow while it is being walked.
  Box& newShot = box(1);
  Box& newEnemy = box(2);
  enemies[0]->spawnOnHit = {&newShot, &newEnemy};
  Box& option = added(6);
  Box& rock = added(4);  // meets the shots in step 5, after the shot count is taken afresh

  pass();
  EXPECT_EQ(groups.capacity[1], 32);
  EXPECT_EQ(groups.capacity[2], 32);
  // Step 3 took the shot count before the new shot came, and the enemy count for the first shot
  // before the new enemy came; every later count sees them.
  EXPECT_EQ(shots[0]->hitCount, 15 + 1);  // the old enemies, then the rock
  for (int32_t i = 1; i < 15; ++i) EXPECT_EQ(shots[i]->hitCount, 16 + 1);
  for (Box* e : enemies) EXPECT_EQ(e->hitCount, 15 + 1);  // every old shot, then the option
  EXPECT_EQ(newShot.hitCount, 1);                         // the rock only
  EXPECT_EQ(newEnemy.hitCount, 14 + 1);                   // the later shots, then the option
  // Sixteen enemies with the new one, then the rock, as group 6 meets group 4 last.
  EXPECT_EQ(option.hitCount, 16 + 1);
  EXPECT_EQ(rock.hitCount, 16 + 1);
  EXPECT_EQ(groups.count[1], 16);
  EXPECT_EQ(groups.count[2], 16);
}

TEST_F(CollisionTest, SweepLeavesEveryLiveColliderOnce) {
  struct Case {
    std::vector<int32_t> dead;
    std::vector<int32_t> left;  // in slot order after the swap-with-last
  };
  // The entry moved into a hole is examined too. With 0 and 4 dead, 4 lands in slot 0, is found
  // dead as well, and 3 takes its place: 3, 1, 2. With 1 and 3 dead, 4 goes to slot 1, and 3, by
  // then the last, just drops off: 0, 4, 2.
  const Case cases[] = {
      {{}, {0, 1, 2, 3, 4}}, {{0}, {4, 1, 2, 3}}, {{4}, {0, 1, 2, 3}},   {{1, 3}, {0, 4, 2}},
      {{3, 4}, {0, 1, 2}},   {{0, 4}, {3, 1, 2}}, {{0, 1, 2, 3, 4}, {}},
  };
  for (int32_t group : {1, 6}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "group " << group << ", " << c.left.size() << " left");
      groupsRelease(groups);
      groupsInit(groups);
      boxes.clear();
      std::vector<Box*> five;
      for (int32_t i = 0; i < 5; ++i) five.push_back(&added(group, 20.0 * i));
      for (int32_t i : c.dead) five[i]->collidable = 0;
      CCollider** table = groups.entries[group];
      pass();
      std::vector<Box*> expected;
      for (int32_t i : c.left) expected.push_back(five[i]);
      EXPECT_EQ(members(group), expected);
      EXPECT_EQ(groups.entries[group], table);  // never shrunk
      EXPECT_EQ(groups.capacity[group], 16);
      // Slots past the count hold null again and not a pointer to a deleted collider.
      for (int32_t i = groups.count[group]; i < 5; ++i) EXPECT_EQ(table[i], nullptr);
    }
  }
}

TEST_F(CollisionTest, DeadShipKeepsItsSlotAndIsNeverCalled) {
  Box& ship = added(0);
  ship.dieOnHit = -1;
  Box& enemy = added(2);
  Box& enemyShot = added(3);
  pass();  // the enemy finishes the ship in step 1; step 2 no longer tests it
  EXPECT_EQ(hits, (std::vector<Hit>{{0, 2, 0}, {2, 0, 0}}));
  pass();
  EXPECT_EQ(ship.hitCount, 1);
  EXPECT_EQ(enemy.hitCount, 1);
  EXPECT_EQ(enemyShot.hitCount, 0);
  // Group 0 is not swept: after two passes the dead ship still has slot 0, and its collider still
  // points at the ship's flag.
  EXPECT_EQ(members(0), std::vector<Box*>{&ship});
  EXPECT_EQ(groups.entries[0][0]->alive, &ship.collidable);
}

}  // namespace
