// The collision pass: one ship, options, and equal numbers of player shots, enemies and enemy
// shots. The nested loop costs the product of the group sizes, so the pairs tested per second
// should stay flat as the groups grow. Two worlds: everything spread over the whole playfield,
// where boxes overlap all the time (every hit calls back), and the bands of play, where the
// shots have yet to reach what they fly at and nothing overlaps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "runtime/collision.h"

namespace {

BENCHMARK(bench::BM_FrameFloor);

struct Body {
  Vec2 pos;
  IntPair size{8, 8};
  int32_t collidable = -1;
  int32_t hits = 0;
};

void onHit(Body* body, int32_t, int32_t) {
  ++body->hits;
}

void BM_CollisionPass(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const bool banded = state.range(1) != 0;
  state.SetLabel(banded ? "banded" : "crowded");
  std::vector<Body> bodies(static_cast<size_t>(3 * n + 5));
  CCollisionGroups groups;
  groupsInit(groups);
  uint32_t seed = 12345;
  auto next = [&seed](int32_t limit) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>((seed >> 8) % static_cast<uint32_t>(limit));
  };
  size_t k = 0;
  auto add = [&](int32_t group) {
    Body& b = bodies[k++];
    b.pos = Vec2(next(176), next(240));
    if (banded) {
      // Enemies up top, their shots above the ship and options, the player's shots between.
      const double top = group == kGroupEnemies ? 0 : group == kGroupEnemyShots ? 0 : 110;
      const double height = group == kGroupEnemies ? 80 : group == kGroupEnemyShots ? 150 : 40;
      b.pos.y = top + next(static_cast<int32_t>(height));
      if (group == kGroupPlayer || group == kGroupOptions) b.pos.y = 200 + next(30);
    }
    addCollider(groups, &b, &b.pos, &b.pos, &b.size, 1, group, &b.collidable, hitThunk<onHit>);
  };
  add(kGroupPlayer);
  for (int32_t i = 0; i < 4; ++i) add(kGroupOptions);
  for (int32_t i = 0; i < n; ++i) add(kGroupPlayerShots);
  for (int32_t i = 0; i < n; ++i) add(kGroupEnemies);
  for (int32_t i = 0; i < n; ++i) add(kGroupEnemyShots);
  for (auto _ : state) collisionPass(&groups, 0.01);
  benchmark::DoNotOptimize(bodies.front().hits);
  // Pairs looked at per pass: ship x (enemies + enemy shots), shots x enemies, options x both.
  const int64_t pairs = 2 * n + int64_t{n} * n + 4 * 2 * n;
  state.SetItemsProcessed(state.iterations() * pairs);
  state.SetComplexityN(state.range(0));
  groupsRelease(groups);
}
BENCHMARK(BM_CollisionPass)
    ->ArgsProduct({benchmark::CreateRange(16, 1024, 2), {0, 1}})
    ->Complexity(benchmark::oNSquared);

// Growth of a table: amortised constant work per collider.
void BM_AddColliders(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Body body;
  for (auto _ : state) {
    CCollisionGroups groups;
    groupsInit(groups);
    for (int32_t i = 0; i < n; ++i)
      addCollider(groups, &body, &body.pos, &body.pos, &body.size, 1, kGroupEnemies,
                  &body.collidable, hitThunk<onHit>);
    groupsRelease(groups);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddColliders)->RangeMultiplier(4)->Range(16, 16384)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
