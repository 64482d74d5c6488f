/*
 * Counts calls and runs the installed hook, if there is one, on every 4096th.
 */
#include "base/load_pulse.h"

namespace {

LoadPulseHook pulseHook = nullptr;
int32_t steps = 0;

}  // namespace

void setLoadPulse(LoadPulseHook hook) {
  pulseHook = hook;
}

void loadPulse() {
  if (++steps < kLoadPulseSteps) return;
  steps = 0;
  if (pulseHook) pulseHook();
}
