// What one frame of presentation and of explosions costs, and that neither allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

#include "gfx/particles.h"
#include "gfx/screen.h"
#include "support/script.h"

namespace {
std::atomic<int64_t> allocations{0};
}  // namespace

// Counts every allocation of the program. Out of line, or GCC sees free() meet operator new.
[[gnu::noinline]] void* operator new(size_t size) {
  ++allocations;
  void* p = std::malloc(size ? size : 1);
  if (!p) std::abort();
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

void reportAllocations(benchmark::State& state, int64_t before) {
  state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                     benchmark::Counter::kAvgIterations);
}

void BM_DoublePixels(benchmark::State& state) {
  PlatImage* source = platCreateImage(176, 240, 0xFF336699);
  PlatImage* target = platCreateImage(352, 480, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(doublePixels(target, source));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 352 * 480 * 4);
  platDestroyImage(source);
  platDestroyImage(target);
}
BENCHMARK(BM_DoublePixels);

void BM_PresentFrame(benchmark::State& state) {
  scriptReset();
  CScreen screen;
  initScreen(screen, IntPair(176, 240), static_cast<int32_t>(state.range(0)), 0);
  openScreen(screen);
  const int64_t before = allocations;
  for (auto _ : state) {
    platFillBox(screen.spriteLayer, 40, 40, 71, 71, 0xFF2040A0);
    platFillBox(screen.shadowLayer, 50, 56, 81, 87, 0);
    presentFrame(screen);
  }
  reportAllocations(state, before);
  closeScreen(screen);
  scriptReset();
}
BENCHMARK(BM_PresentFrame)->Arg(2)->Arg(4);

// Eight large explosions at once, far more than play ever shows.
void BM_StepParticles(benchmark::State& state) {
  scriptReset();
  CParticleSystem system;
  createCanvases(system);
  setPalette(system, {0xFF3C0000, 0xFF3C0000, 0xFF790000, 0xFFA4320F, 0xFFF26522, 0xFFFBAF5D,
                      0xFFFFF799, 0xFFFFFFFF});
  for (int32_t i = 0; i < 8; ++i) burst(system, 30 + 20 * i, 60 + 15 * i, 4.0f, -25.0f);
  const int64_t before = allocations;
  for (auto _ : state) {
    // A tiny step keeps the explosions alive for the whole run; the work is the same.
    stepParticles(system, 1e-9);
    benchmark::ClobberMemory();
  }
  reportAllocations(state, before);
  releaseParticles(system);
  scriptReset();
}
BENCHMARK(BM_StepParticles);

}  // namespace

BENCHMARK_MAIN();
