// The parts of a frame on their own: the presentation, the doubling, the explosions, sprite puts
// and draws in every mode, beside the floor of a frame measured in the same run. (The ground has
// its own benchmark in map_bench.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/playfield_size.h"
#include "bench_support.h"
#include "game/game.h"
#include "gfx/blenders.h"
#include "gfx/particles.h"
#include "gfx/screen.h"
#include "objects/body.h"
#include "platform/script/script.h"

namespace {

const std::vector<uint32_t> kPalette = {0xFF3C0000, 0xFF3C0000, 0xFF790000, 0xFFA4320F,
                                        0xFFF26522, 0xFFFBAF5D, 0xFFFFF799, 0xFFFFFFFF};

BENCHMARK(bench::BM_FrameFloor);

// Into an image, and (1) past the caches, as into the display's memory.
void BM_DoublePixels(benchmark::State& state) {
  PlatImage* source = platCreateImage(kPlayfieldWidth, kPlayfieldHeight, 0xFF336699);
  PlatImage* target = platCreateImage(2 * kPlayfieldWidth, 2 * kPlayfieldHeight, 0);
  const auto pastCache = static_cast<int32_t>(-state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(doublePixels(target, source, pastCache));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 4 * kPlayfieldWidth * kPlayfieldHeight * 4);
  platDestroyImage(source);
  platDestroyImage(target);
}
BENCHMARK(BM_DoublePixels)->Arg(0)->Arg(1);

// A frame's worth of marks: a quarter of the sprite layer covered, a sixth in shadow.
void BM_PresentFrame(benchmark::State& state) {
  scriptReset();
  CScreen screen;
  initScreen(screen, IntPair(kPlayfieldWidth, kPlayfieldHeight),
             static_cast<int32_t>(state.range(0)), 0);
  openScreen(screen);
  const int64_t before = bench::allocations;
  for (auto _ : state) {
    platFillBox(screen.spriteLayer, 20, 20, 107, 139, 0xFF2040A0);
    platFillBox(screen.shadowLayer, 40, 56, 111, 151, 0);
    presentFrame(screen);
  }
  bench::reportAllocations(state, before);
  closeScreen(screen);
  scriptReset();
}
BENCHMARK(BM_PresentFrame)->Arg(2)->Arg(4);

// Live large explosions, spread over the playfield: 4 is a busy moment of play.
void BM_StepParticles(benchmark::State& state) {
  scriptReset();
  CParticleSystem system;
  createCanvases(system);
  setPalette(system, kPalette);
  const auto bursts = static_cast<int32_t>(state.range(0));
  for (int32_t i = 0; i < bursts; ++i) {
    burst(system, 20 + (37 * i) % 140, 30 + (53 * i) % 180, 2.0f, -20.0f);
  }
  const int64_t before = bench::allocations;
  for (auto _ : state) {
    // A tiny step keeps the explosions alive for the whole run; the work is the same.
    stepParticles(system, 1e-9);
    benchmark::ClobberMemory();
  }
  bench::reportAllocations(state, before);
  releaseParticles(system);
  scriptReset();
}
BENCHMARK(BM_StepParticles)->Arg(1)->Arg(4)->Arg(20);

// As the demo keeps them: bursts of every age at once, moving at the frame's pace, spreading
// and burning out, one started in another place whenever one has finished (15 live on average
// at the menu). The load changes from step to step but not over the run.
void BM_StepParticlesAsInTheDemo(benchmark::State& state) {
  scriptReset();
  platSeedRandom(1.0);
  CParticleSystem system;
  createCanvases(system);
  setPalette(system, kPalette);
  const auto live = static_cast<int32_t>(state.range(0));
  int32_t started = 0;
  const auto startOne = [&] {
    const float size = started % 3 == 0 ? 4.0f : (started % 3 == 1 ? 2.0f : 0.5f);
    burst(system, 20 + (37 * started) % 140, 30 + (53 * started) % 180, size,
          started % 2 == 0 ? -20.0f : 125.0f);
    ++started;
  };
  const auto liveBursts = [&] {
    int32_t n = 0;
    for (int32_t b = 0; b < system.burstCount; ++b) n += system.bursts[b].finished == 0;
    return n;
  };
  // Started one after another, so that their ages spread.
  for (int32_t frame = 0; frame < 400; ++frame) {
    if (frame % 4 == 0 && liveBursts() < live) startOne();
    stepParticles(system, 0.0125);
  }
  int64_t particles = 0;
  for (auto _ : state) {
    stepParticles(system, 0.0125);
    benchmark::ClobberMemory();
    state.PauseTiming();
    for (int32_t b = 0; b < system.burstCount; ++b) {
      if (system.bursts[b].finished == 0) particles += system.bursts[b].liveEnd;
    }
    while (liveBursts() < live) startOne();
    state.ResumeTiming();
  }
  state.counters["particles"] =
      benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
  releaseParticles(system);
  scriptReset();
}
BENCHMARK(BM_StepParticlesAsInTheDemo)->Arg(15);

// One frame of 32 x 32 (a ship) or 16 x 16 (a bullet), a quarter of it magenta, put onto a
// layer in each way the game puts one.
struct PutCase {
  const char* name;
  PlatPutMode mode;
  PlatBlender blender;
};
constexpr PutCase kPutCases[] = {
    {"transparent", kPutTransparent, nullptr},
    {"copy", kPutCopy, nullptr},
    {"invert", kPutCustom, blendInvert},
    {"brighten", kPutCustom, blendBrighten},
    {"grey noise", kPutCustom, blendGreyNoise},
    {"red noise", kPutCustom, blendRedNoise},
    {"shadow", kPutCustom, blendShadow},
    {"shadow compositor", kPutCustom, blendShadowCompositor},
};

void BM_PutSprite(benchmark::State& state) {
  scriptReset();
  const PutCase& c = kPutCases[state.range(0)];
  const auto side = static_cast<int32_t>(state.range(1));
  state.SetLabel(c.name);
  PlatImage* sheet = platCreateImage(128, 64, 0xFF406080);
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      if ((x % side) < side / 4 || (y % side) >= side * 3 / 4) {
        sheet->pixels[y * 128 + x] = 0xFFFF00FF;
      }
    }
  }
  PlatImage* layer = platCreateImage(kPlayfieldWidth, kPlayfieldHeight, 0xFF000000);
  const PlatRect frame{side, side, side - 1, side - 1};
  double x = 0;
  for (auto _ : state) {
    platPut(layer, 60.4 + x, 100.6, sheet, &frame, c.mode, c.blender, nullptr);
    x = x > 40 ? 0 : x + 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
  platDestroyImage(layer);
  platDestroyImage(sheet);
  scriptReset();
}
BENCHMARK(BM_PutSprite)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kPutCases)) - 1, 1),
                   {16, 32}});

// A whole sprite draw as objects make it: a 16 x 16 frame (a bullet) in each drawing mode onto
// the sprite layer, with its shadow.
void BM_DrawSprite(benchmark::State& state) {
  scriptReset();
  initScreen(game.screen, IntPair(kPlayfieldWidth, kPlayfieldHeight), 2, 0);
  openScreen(game.screen);
  PlatImage* image = platCreateImage(64, 32, 0xFF406080);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      if ((x % 16) < 4 || (y % 16) >= 12) image->pixels[y * 64 + x] = 0xFFFF00FF;
    }
  }
  CSpriteSheet sheet{4, 4, 64, 32, image};
  const auto mode = static_cast<int32_t>(state.range(0));
  double x = 0;
  for (auto _ : state) {
    drawSpriteAt(&sheet, Vec2(60.4 + x, 100.6), IntPair(1, 1), kLayerShadowed, mode);
    x = x > 40 ? 0 : x + 1;
    benchmark::ClobberMemory();
  }
  platDestroyImage(image);
  closeScreen(game.screen);
  scriptReset();
}
BENCHMARK(BM_DrawSprite)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
