#include "base/content_budget.h"

#include <atomic>

namespace {

// Waves are given back by the sound kit, which may do so from a decoder's thread.
std::atomic<int64_t> inUse{0};
std::atomic<int64_t> budget{kContentBudgetBytes};

}  // namespace

int64_t contentBudget() {
  return budget.load();
}

int64_t setContentBudget(int64_t bytes) {
  return budget.exchange(bytes);
}

int32_t contentReserve(int64_t bytes) {
  if (bytes < 0) return 0;
  const int64_t limit = budget.load();
  int64_t now = inUse.load();
  do {
    if (bytes > limit - now) return 0;
  } while (!inUse.compare_exchange_weak(now, now + bytes));
  return -1;
}

void contentRelease(int64_t bytes) {
  if (bytes > 0) inUse.fetch_sub(bytes);
}

int64_t contentInUse() {
  return inUse.load();
}

std::string contentBudgetReason() {
  return "the " + std::to_string(budget.load() / kMegabyte) + " MB content budget is used up";
}
