/*
 * Checks an option's life from creation to death, with a fresh TestWorld for each test.
 * createOption fills in the record and enters it in the draw list, release list, kind registry and
 * collision group, and the tests read those shared tables back. A target goes into updateOption,
 * which sets nextPos, and drawOption then copies that into pos. Damage enters through onOptionHit,
 * and the death it causes is completed by a later updateOption.
 */
#include "objects/option.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/collision.h"
#include "runtime/kind_registry.h"
#include "support/world.h"

namespace {

class OptionTest : public testing::Test {
 protected:
  TestWorld world;
};

// The callback captures nothing, so the counter travels through the user pointer, which must point
// to an int32_t.
int32_t optionsRegistered() {
  int32_t n = 0;
  kindVisit(
      game.kindRegistry, kKindOption, [](void*, void* user) { ++*static_cast<int32_t*>(user); },
      &n);
  return n;
}

TEST_F(OptionTest, OnlyTheKnownKindIsMade) {
  addWeaponPrototype("option_iter2", "option_iter2", 0.3);
  for (const char* kind : {"iter3", "Iter2", "", "iter2 "}) {
    EXPECT_EQ(createOption(game, kind, Vec2(20, 16)), nullptr) << kind;
  }
  // A refused kind must leave no trace in the shared tables.
  EXPECT_EQ(listLength(game.drawList), 0);
  EXPECT_EQ(colliderCount(kGroupOptions), 0);
  EXPECT_EQ(optionsRegistered(), 0);

  COption* option = createOption(game, "iter2", Vec2(20, 16));
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->pos, Vec2(20, 16));
  EXPECT_EQ(option->nextPos, Vec2());
  EXPECT_EQ(option->armor, 2500);
  EXPECT_TRUE(option->weapon.hasBullet);
  EXPECT_EQ(option->weapon.bulletGroup, kGroupPlayerShots);
  EXPECT_EQ(option->weapon.reloadTime, 0.3);
  ASSERT_EQ(colliderCount(kGroupOptions), 1);
  const CCollider* collider = game.collisionGroups.entries[kGroupOptions][0];
  // The collider holds addresses inside the option, so it follows nextPos and switches off with
  // collidable without being told.
  EXPECT_EQ(collider->hitPos, &option->nextPos);
  EXPECT_EQ(collider->alive, &option->collidable);
  EXPECT_EQ(collider->value, 10);
  // Its formation moves it: it has no update entry of its own.
  EXPECT_EQ(listLength(game.updateList), 0);
  EXPECT_EQ(listLength(game.drawList), 1);
  EXPECT_EQ(listLength(game.releaseList), 1);
  EXPECT_EQ(optionsRegistered(), 1);
}

TEST_F(OptionTest, StepsAtMost64PixelsAFrameAndLandsExactly) {
  const struct {
    Vec2 target;
    Vec2 next;
  } cases[] = {
      {{20 + 300, 16 + 400}, {20 + 38.4, 16 + 51.2}},  // 500 away: 64 along the way
      {{20 + 30, 16 - 40}, {20 + 30, 16 - 40}},        // 50 away: there at once
      {{20 + 63.9, 16}, {20 + 63.9, 16}},
  };
  for (const auto& c : cases) {
    COption* option = createOption(game, "iter2", Vec2(20, 16));
    option->target = c.target;
    updateOption(option, 0.016);
    EXPECT_DOUBLE_EQ(option->nextPos.x, c.next.x);
    EXPECT_DOUBLE_EQ(option->nextPos.y, c.next.y);
    EXPECT_EQ(option->pos, Vec2(20, 16));
    drawOption(option);
    EXPECT_EQ(option->pos, option->nextPos);
  }
}

TEST_F(OptionTest, ShotDownItExplodesOnceAndDiesInItsNextUpdate) {
  COption* option = createOption(game, "iter2", Vec2(50, 60));
  option->armor = 3;
  onOptionHit(option, kGroupEnemies, 2);
  EXPECT_EQ(option->armor, 1);
  EXPECT_EQ(option->collidable, -1);
  EXPECT_TRUE(bursts().empty());
  onOptionHit(option, kGroupEnemyShots, 5);
  // Armor 1 less 5 stops at 0, not -4. The hit clears collidable at once, while alive stays -1
  // until updateOption runs.
  EXPECT_EQ(option->armor, 0);
  EXPECT_EQ(option->collidable, 0);
  ASSERT_EQ(bursts().size(), 1u);
  EXPECT_EQ(bursts()[0]->drift, -20.0f);
  EXPECT_EQ(bursts()[0]->particleCount, 400);  // strength 4.0
  EXPECT_EQ(option->alive, -1);
  updateOption(option, 0.016);
  EXPECT_EQ(option->alive, 0);

  // However the armor ran out, the collider never outlives the option.
  COption* drained = createOption(game, "iter2", Vec2(50, 60));
  // Emptied by hand, so onOptionHit had no chance to clear collidable; updateOption has to do it
  // along with alive.
  drained->armor = 0;
  updateOption(drained, 0.016);
  EXPECT_EQ(drained->collidable, 0);
  EXPECT_EQ(drained->alive, 0);
}

}  // namespace
