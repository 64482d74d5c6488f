#include "runtime/trigger.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/machines.h"
#include "objects/player.h"

namespace {

int32_t conditionResult = 0;
int32_t actionCount = 0;

int32_t scripted(CTrigger*) {
  return conditionResult;
}
void countAction(CTrigger*) {
  ++actionCount;
}

class TriggerTest : public testing::Test {
 protected:
  void SetUp() override {
    conditionResult = 0;
    actionCount = 0;
  }
  void TearDown() override {
    listClear(game.lateUpdateList);
    releaseAll(game.releaseList);
    game.gameState = kGameIdle;
    game.gameEntered = 0;
    game.level = 0;
  }
};

TEST_F(TriggerTest, InitStoresTheOperandsAndStartsAlive) {
  CTrigger trigger;
  trigger.value = 7;
  trigger.spare = 2.5;
  int32_t counter = 0;
  int32_t subject = 0, other = 0;
  triggerInit(&trigger, &subject, &other, &counter, scripted, countAction, 0);
  EXPECT_EQ(trigger.subject, &subject);
  EXPECT_EQ(trigger.other, &other);
  EXPECT_EQ(trigger.counter, &counter);
  EXPECT_EQ(trigger.value, 0);
  EXPECT_EQ(trigger.spare, 0.0);
  EXPECT_EQ(trigger.alive, -1);
  EXPECT_EQ(trigger.once, 0);
  EXPECT_EQ(trigger.condition, scripted);
  EXPECT_EQ(trigger.action, countAction);
}

TEST_F(TriggerTest, FiresOnlyOnExactlyMinusOne) {
  CTrigger trigger;
  triggerInit(&trigger, nullptr, nullptr, nullptr, scripted, countAction, 0);
  for (int32_t result : {1, 0, -2}) {
    conditionResult = result;
    runTrigger(&trigger, 0.01);
  }
  EXPECT_EQ(actionCount, 0);
  conditionResult = -1;
  runTrigger(&trigger, 0.01);
  runTrigger(&trigger, 0.01);
  EXPECT_EQ(actionCount, 2);  // not once: fires whenever the condition holds
  EXPECT_EQ(trigger.alive, -1);
}

TEST_F(TriggerTest, OnceTriggerDiesAfterFiringAndIsFreedByTheReleaseWalk) {
  auto* trigger = new CTrigger;
  triggerInit(trigger, nullptr, nullptr, nullptr, scripted, countAction, -1);
  listAdd(game.lateUpdateList, trigger, listThunk<runTrigger>, &trigger->alive);
  listAdd(game.releaseList, trigger, listThunk<destroyTrigger>, &trigger->alive);

  runUpdate(game.lateUpdateList, 0.01);
  runRelease(game.releaseList);
  EXPECT_EQ(trigger->alive, -1);  // not fired, still registered
  EXPECT_EQ(game.lateUpdateList.head->next->owner, trigger);

  conditionResult = -1;
  runUpdate(game.lateUpdateList, 0.01);
  EXPECT_EQ(actionCount, 1);
  EXPECT_EQ(trigger->alive, 0);
  EXPECT_EQ(game.lateUpdateList.head->next, nullptr);
  runRelease(game.releaseList);  // frees it; the leak checker sees any miss
  EXPECT_EQ(game.releaseList.head->next, nullptr);
  destroyTrigger(nullptr);
}

TEST_F(TriggerTest, GameOverFiresOnceArmorPlusShieldIsUsedUp) {
  struct Case {
    int32_t armor, shield;
    bool fires;
  };
  const Case cases[] = {{10, 10, false}, {1, 0, false}, {0, 1, false}, {0, 0, true},
                        {-3, 3, true},   {-5, 2, true}, {-4, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.armor << " + " << c.shield);
    game.gameState = kGameDemo;
    game.gameEntered = -1;
    game.level = 4;
    CPlayer ship;
    ship.armor = c.armor;
    ship.shield = c.shield;
    CTrigger* trigger = addGameOverTrigger(&ship);
    EXPECT_EQ(trigger->subject, &ship);
    EXPECT_NE(trigger->once, 0);

    runUpdate(game.lateUpdateList, 0.01);
    runRelease(game.releaseList);
    if (c.fires) {
      EXPECT_EQ(game.gameState, kGamePlay);
      EXPECT_EQ(game.gameEntered, 0);
      EXPECT_EQ(game.level, 1);
      EXPECT_EQ(game.lateUpdateList.head->next, nullptr);
      EXPECT_EQ(game.releaseList.head->next, nullptr);
    } else {
      EXPECT_EQ(game.gameState, kGameDemo);
      EXPECT_EQ(game.gameEntered, -1);
      EXPECT_EQ(game.level, 4);
      EXPECT_EQ(trigger->alive, -1);
      EXPECT_EQ(game.lateUpdateList.tail->owner, trigger);
      EXPECT_EQ(game.releaseList.tail->owner, trigger);
    }
    listClear(game.lateUpdateList);
    releaseAll(game.releaseList);
  }
}

}  // namespace
