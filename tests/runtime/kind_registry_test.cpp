/*
 * Checks the registry that keeps a linked list of objects for each kind and visits them in the
 * order they were added. Objects are registered with a pointer to their own alive flag, and the
 * sweep later drops those whose flag has become 0; a visit by itself ignores the flag. Most checks
 * go through visit, which gathers the visited objects in a vector, while the head and tail
 * pointers are compared directly where a list must be empty or gone.
 */
#include "runtime/kind_registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Thing {
  int32_t alive = -1;
};

void collect(void* object, void* user) {
  static_cast<std::vector<void*>*>(user)->push_back(object);
}

// The ship lookup's visitor: the last ship visited wins.
void keepLast(void* object, void* user) {
  *static_cast<void**>(user) = object;
}

class KindRegistryTest : public testing::Test {
 protected:
  void SetUp() override { kindInit(registry); }
  void TearDown() override { kindDestroy(registry); }

  std::vector<void*> visit(int32_t kind) {
    std::vector<void*> seen;
    kindVisit(registry, kind, collect, &seen);
    return seen;
  }

  CKindRegistry registry;
  Thing things[6];
};

TEST_F(KindRegistryTest, VisitKeepsKindsApartAndOrder) {
  kindAdd(registry, &things[0], kKindEnemy, &things[0].alive);
  kindAdd(registry, &things[1], kKindOption, &things[1].alive);
  kindAdd(registry, &things[2], kKindEnemy, &things[2].alive);
  EXPECT_EQ(visit(kKindPlayer), std::vector<void*>{});
  EXPECT_EQ(visit(kKindEnemy), (std::vector<void*>{&things[0], &things[2]}));
  EXPECT_EQ(visit(kKindOption), (std::vector<void*>{&things[1]}));
}

TEST_F(KindRegistryTest, ShipLookupKeepsTheLastShip) {
  void* ship = nullptr;
  // With no ship registered the visitor is never called, so the pointer keeps the null it started
  // with.
  kindVisit(registry, kKindPlayer, keepLast, &ship);
  EXPECT_EQ(ship, nullptr);
  kindAdd(registry, &things[0], kKindPlayer, &things[0].alive);
  kindVisit(registry, kKindPlayer, keepLast, &ship);
  EXPECT_EQ(ship, &things[0]);
  kindAdd(registry, &things[1], kKindPlayer, &things[1].alive);
  kindVisit(registry, kKindPlayer, keepLast, &ship);
  EXPECT_EQ(ship, &things[1]);
}

TEST_F(KindRegistryTest, DeadEntriesAreVisitedUntilTheSweepDropsThem) {
  // Deals the six things out in turn: kind 0 gets 0 and 3, kind 1 gets 1 and 4, kind 2 gets 2 and
  // 5. The flags cleared below then cover a dead first entry, a dead last entry and a kind with
  // none left.
  for (int32_t i = 0; i < 6; ++i) kindAdd(registry, &things[i], i % kKindCount, &things[i].alive);
  things[0].alive = 0;  // first of kind 0
  things[4].alive = 0;  // last of kind 1
  things[2].alive = 0;  // kind 2
  things[5].alive = 0;  // kind 2: the whole kind is dead
  EXPECT_EQ(visit(kKindEnemy), (std::vector<void*>{&things[1], &things[4]}));

  kindSweep(registry);
  EXPECT_EQ(visit(kKindPlayer), (std::vector<void*>{&things[3]}));
  EXPECT_EQ(visit(kKindEnemy), (std::vector<void*>{&things[1]}));
  EXPECT_EQ(visit(kKindOption), std::vector<void*>{});
  // An emptied kind has its tail back on the head entry, which stays in place. A tail left on a
  // dropped entry would make the next add write to freed memory.
  EXPECT_EQ(registry.tail[kKindOption], registry.head[kKindOption]);

  // The tails moved back with the sweep, so appending still links up.
  Thing late[3];
  for (int32_t k = 0; k < kKindCount; ++k) kindAdd(registry, &late[k], k, &late[k].alive);
  EXPECT_EQ(visit(kKindPlayer), (std::vector<void*>{&things[3], &late[0]}));
  EXPECT_EQ(visit(kKindEnemy), (std::vector<void*>{&things[1], &late[1]}));
  EXPECT_EQ(visit(kKindOption), (std::vector<void*>{&late[2]}));
}

TEST_F(KindRegistryTest, ClearEmptiesEveryKind) {
  for (int32_t i = 0; i < 3; ++i) kindAdd(registry, &things[i], i, &things[i].alive);
  kindClear(registry);
  for (int32_t k = 0; k < kKindCount; ++k) {
    EXPECT_EQ(visit(k), std::vector<void*>{});
    EXPECT_EQ(registry.tail[k], registry.head[k]);
  }
  // An add after the clear links behind the head entry again, so the registry can be used on
  // without a new kindInit.
  kindAdd(registry, &things[0], kKindEnemy, &things[0].alive);
  EXPECT_EQ(visit(kKindEnemy), (std::vector<void*>{&things[0]}));
}

TEST(KindRegistryDestroy, NullsEveryPointer) {
  CKindRegistry registry;
  kindInit(registry);
  Thing thing;
  // Leaves one entry in the list, so destroy has more than the bare head entries to deal with.
  kindAdd(registry, &thing, kKindOption, &thing.alive);
  kindDestroy(registry);
  for (int32_t k = 0; k < kKindCount; ++k) {
    EXPECT_EQ(registry.head[k], nullptr);
    EXPECT_EQ(registry.tail[k], nullptr);
  }
}

}  // namespace
