/*
 * Runs triggers directly and through the game's update and release lists. A test sets
 * conditionResult, which the scripted condition returns, and reads in actionCount how often the
 * action ran.
 */
#include "runtime/trigger.h"

#include <gtest/gtest.h>

#include "game/game.h"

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
    // Both lists belong to the global game, so entries left here would carry over into the next
    // test.
    listClear(game.lateUpdateList);
    releaseAll(game.releaseList);
  }
};

TEST_F(TriggerTest, InitStoresTheOperandsAndStartsAlive) {
  CTrigger trigger;
  // Nonzero beforehand, so the zero checks below show that triggerInit resets these fields.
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
  // Being nonzero is not enough: 1 and -2 must not fire either.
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
  // Both entries watch the trigger's own alive field, so setting it to 0 drops the trigger from
  // each list on that list's next walk or the current one.
  listAdd(game.lateUpdateList, trigger, listThunk<runTrigger>, &trigger->alive);
  listAdd(game.releaseList, trigger, listThunk<destroyTrigger>, &trigger->alive);

  runUpdate(game.lateUpdateList, 0.01);
  runRelease(game.releaseList);
  EXPECT_EQ(trigger->alive, -1);  // not fired, still registered
  EXPECT_EQ(game.lateUpdateList.head->next->owner, trigger);

  conditionResult = -1;
  runUpdate(game.lateUpdateList, 0.01);
  EXPECT_EQ(actionCount, 1);
  // The update walk only unlinks the trigger; its memory lasts until the release walk, so alive
  // must be read before that.
  EXPECT_EQ(trigger->alive, 0);
  EXPECT_EQ(game.lateUpdateList.head->next, nullptr);
  runRelease(game.releaseList);  // frees it; the leak checker sees any miss
  EXPECT_EQ(game.releaseList.head->next, nullptr);
  destroyTrigger(nullptr);
}

}  // namespace
