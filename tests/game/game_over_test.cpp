/*
 * Checks the rule that ends a play when the ship's armor and shield are used up. Each case adds
 * the trigger to a fresh record, runs one late update and one release pass, then looks at the
 * state, level and lists of that record and at the global one, which must not change.
 */
#include "game/game_over.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/game.h"
#include "game/machines.h"
#include "objects/player.h"
#include "runtime/trigger.h"

namespace {

// A record of its own beside the global one: the rule must act on the record it was added to.
TEST(GameOverTest, FiresOnceArmorPlusShieldIsUsedUp) {
  struct Case {
    int32_t armor, shield;
    bool fires;
  };
  // The sum decides, not either value alone: -3 + 3 = 0 fires, while -4 + 5 = 1 does not.
  const Case cases[] = {{10, 10, false}, {1, 0, false}, {0, 1, false}, {0, 0, true},
                        {-3, 3, true},   {-5, 2, true}, {-4, 5, false}};
  const int32_t globalState = game.gameState;
  const int32_t globalLevel = game.level;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.armor << " + " << c.shield);
    auto record = std::make_unique<CGame>();
    CGame& g = *record;
    g.gameState = kGameDemo;
    g.gameEntered = -1;
    g.level = 4;
    CPlayer ship;
    ship.armor = c.armor;
    ship.shield = c.shield;
    CTrigger* trigger = addGameOverTrigger(g, &ship);
    EXPECT_EQ(trigger->subject, &ship);
    EXPECT_NE(trigger->once, 0);
    // The head node is a sentinel, so a null next means an empty list.
    EXPECT_EQ(game.lateUpdateList.head->next, nullptr);
    EXPECT_EQ(game.releaseList.head->next, nullptr);

    runUpdate(g.lateUpdateList, 0.01);
    // A fired trigger must be gone from both lists after this pass; one that has not fired stays
    // alive in both.
    runRelease(g.releaseList);
    if (c.fires) {
      EXPECT_EQ(g.gameState, kGamePlay);
      EXPECT_EQ(g.gameEntered, 0);
      EXPECT_EQ(g.level, 1);
      EXPECT_EQ(g.lateUpdateList.head->next, nullptr);
      EXPECT_EQ(g.releaseList.head->next, nullptr);
    } else {
      EXPECT_EQ(g.gameState, kGameDemo);
      EXPECT_EQ(g.gameEntered, -1);
      EXPECT_EQ(g.level, 4);
      EXPECT_EQ(trigger->alive, -1);
      EXPECT_EQ(g.lateUpdateList.tail->owner, trigger);
      EXPECT_EQ(g.releaseList.tail->owner, trigger);
    }
    EXPECT_EQ(game.gameState, globalState);
    EXPECT_EQ(game.level, globalLevel);
    listClear(g.lateUpdateList);
    releaseAll(g.releaseList);
  }
}

}  // namespace
