// The terrain's costs: the noise field of the generated level (once per level load), reading a
// level-sized terrain text (once per load) and drawing the visible grid (every frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base/playfield_size.h"
#include "bench_support.h"
#include "game/game.h"
#include "gfx/platform.h"
#include "gfx/sprite_sheet.h"
#include "map/map.h"
#include "map/noise.h"

namespace {

BENCHMARK(bench::BM_FrameFloor);

void BM_GeneratedLevelNoise(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0.0;
    for (int32_t i = 0; i < 11; ++i) {
      for (int32_t j = 0; j < 750; ++j) sum += terrainNoise(i / 30.0 * 2.0, j / 30.0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 11 * 750);
}
BENCHMARK(BM_GeneratedLevelNoise)->Unit(benchmark::kMillisecond);

void BM_ParseLevelTerrain(benchmark::State& state) {
  std::string text;
  for (int32_t n = 0; n < 11 * 900; ++n) {
    text += ' ';
    text += std::to_string(n % 128);
  }
  CSpriteSheet sheet;
  sheet.imageWidth = 128;
  CMap* map = newMap(11, 900, &sheet);
  for (auto _ : state) {
    parseTerrain(map, text);
    benchmark::DoNotOptimize(map->cells.data());
  }
  state.SetItemsProcessed(state.iterations() * 11 * 900);
  destroyMap(map);
}
BENCHMARK(BM_ParseLevelTerrain)->Unit(benchmark::kMillisecond);

// A frame of terrain with the shipped level's grid (11 x 900) and with the widest grid a map may
// have (one row of the largest cell count): the two must cost the same, only what is on screen
// being drawn.
void BM_DrawMapFrame(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  game.screen.mainLayer = platCreateImage(kPlayfieldWidth, kPlayfieldHeight, 0xFF000000);
  CSpriteSheet sheet;
  sheet.frameWidthShift = 4;
  sheet.frameHeightShift = 4;
  sheet.imageWidth = 128;
  sheet.imageHeight = 128;
  sheet.image = platCreateImage(128, 128, 0xFF336699);
  CMap* map = newMap(width, height, &sheet);
  if (!map) {
    state.SkipWithError("no such map");
    return;
  }
  for (size_t k = 0; k < map->cells.size(); ++k) {
    map->cells[k] = IntPair(static_cast<int32_t>(k % 8), static_cast<int32_t>(k / 8 % 8));
  }
  map->scroll = height > 15 ? 1234.5 : 0.0;
  for (auto _ : state) {
    drawMap(map);
    benchmark::ClobberMemory();
  }
  destroyMap(map);
  platDestroyImage(sheet.image);
  platDestroyImage(game.screen.mainLayer);
  game.screen.mainLayer = nullptr;
}
BENCHMARK(BM_DrawMapFrame)
    ->Args({11, 900})
    ->Args({static_cast<int32_t>(kMaxMapCells), 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
