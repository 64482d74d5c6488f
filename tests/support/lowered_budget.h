#pragma once
// The content budget lowered for one test, so that its end is reached with small files; the
// budget before is back when the test ends, passed or not.

#include <cstdint>

#include "base/content_budget.h"

struct LoweredContentBudget {
  explicit LoweredContentBudget(int64_t bytes) : saved(setContentBudget(bytes)) {}
  ~LoweredContentBudget() { setContentBudget(saved); }
  LoweredContentBudget(const LoweredContentBudget&) = delete;
  LoweredContentBudget& operator=(const LoweredContentBudget&) = delete;
  int64_t saved;
};

// A budget of whole megabytes with between one and two of them left above what is in use now.
inline int64_t budgetWithRoomOfAMegabyteOrTwo() {
  return (contentInUse() / kMegabyte + 2) * kMegabyte;
}
