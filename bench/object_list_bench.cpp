// The walks cost one visit per entry: the per-entry time should not grow with the list.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"
#include "runtime/object_list.h"

namespace {

BENCHMARK(bench::BM_FrameFloor);

struct Item {
  int32_t alive = -1;
  int64_t ticks = 0;
};

void tick(Item* item, double) {
  ++item->ticks;
}

void BM_UpdateWalk(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Item> items(n);
  CObjectList list;
  listInit(list);
  for (Item& item : items) listAdd(list, &item, listThunk<tick>, &item.alive);
  for (auto _ : state) runUpdate(list, 0.01);
  benchmark::DoNotOptimize(items.front().ticks);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetComplexityN(state.range(0));
  listDestroy(list);
}
BENCHMARK(BM_UpdateWalk)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);

// An object's whole stay in the lists: three registrations, then the frame in which it dies
// (the update walk drops it, the draw walk has nothing left, the release walk frees it).
void die(Item* item, double) {
  item->alive = 0;
}

void BM_ObjectLifetime(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Item> items(n);
  CObjectList update, draw, release;
  listInit(update);
  listInit(draw);
  listInit(release);
  for (auto _ : state) {
    for (Item& item : items) {
      item.alive = -1;
      listAdd(update, &item, listThunk<die>, &item.alive);
      listAdd(draw, &item, listThunk<tick>, &item.alive);
      listAdd(release, &item, listThunk<tick>, &item.alive);
    }
    runUpdate(update, 0.01);
    runDraw(draw);
    runRelease(release);
  }
  benchmark::DoNotOptimize(items.front().ticks);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetComplexityN(state.range(0));
  listDestroy(update);
  listDestroy(draw);
  listDestroy(release);
}
BENCHMARK(BM_ObjectLifetime)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
