#include "runtime/trigger.h"

#include "game/game.h"
#include "game/machines.h"
#include "objects/player.h"
#include "runtime/object_list.h"

void triggerInit(CTrigger* trigger, void* subject, void* other, int32_t* counter,
                 TriggerCondition condition, TriggerAction action, int32_t once) {
  *trigger = CTrigger{};
  trigger->subject = subject;
  trigger->other = other;
  trigger->counter = counter;
  trigger->condition = condition;
  trigger->action = action;
  trigger->once = once;
  trigger->alive = -1;
}

void runTrigger(CTrigger* trigger, double frameTime) {
  (void)frameTime;
  if (trigger->condition(trigger) != -1) return;
  trigger->action(trigger);
  if (trigger->once != 0) trigger->alive = 0;
}

void destroyTrigger(CTrigger* trigger) {
  delete trigger;
}

namespace {

int32_t shipSpent(CTrigger* trigger) {
  const auto* ship = static_cast<const CPlayer*>(trigger->subject);
  // Summed wide: armor may run far below 0.
  return static_cast<int64_t>(ship->armor) + ship->shield <= 0 ? -1 : 0;
}

void restartPlay(CTrigger*) {
  game.gameState = kGamePlay;
  game.gameEntered = 0;
  game.level = 1;
}

}  // namespace

CTrigger* addGameOverTrigger(CPlayer* ship) {
  auto* trigger = new CTrigger;
  triggerInit(trigger, ship, nullptr, nullptr, shipSpent, restartPlay, -1);
  listAdd(game.lateUpdateList, trigger, listThunk<runTrigger>, &trigger->alive);
  listAdd(game.releaseList, trigger, listThunk<destroyTrigger>, &trigger->alive);
  return trigger;
}
