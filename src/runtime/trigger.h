#pragma once
// A condition and an action run from the late-update list, after the collision pass. A trigger
// is an object like any other (runtime/object_list.h): its late-update and release entries share
// its alive flag, so a trigger that fired once is dropped by the walk and freed at the end of
// the frame.

#include <cstdint>

struct CTrigger;

using TriggerCondition = int32_t (*)(CTrigger* trigger);  // -1 means fire
using TriggerAction = void (*)(CTrigger* trigger);

struct CTrigger {
  void* subject = nullptr;
  void* other = nullptr;
  int32_t* counter = nullptr;
  int32_t value = 0;
  double spare = 0.0;
  int32_t alive = 0;  // its list entries point here
  int32_t once = 0;   // non-zero: dies after it fires
  TriggerCondition condition = nullptr;
  TriggerAction action = nullptr;
};

void triggerInit(CTrigger* trigger, void* subject, void* other, int32_t* counter,
                 TriggerCondition condition, TriggerAction action, int32_t once);
void runTrigger(CTrigger* trigger, double frameTime);
void destroyTrigger(CTrigger* trigger);
