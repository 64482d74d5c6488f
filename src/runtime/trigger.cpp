/*
 * Pairs a condition with an action and runs them as one step. Only a condition result of exactly
 * -1 fires; other non-zero values do not.
 */
#include "runtime/trigger.h"

// Resets every field, so value and spare must be set after this call.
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
