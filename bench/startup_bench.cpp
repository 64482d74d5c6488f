// Start-up with the shipped assets, on the scripted platform (its sleeps cost nothing, so this is
// the work alone): building the game, then the first frame, which loads the level behind the
// menu (sheets, effects, the level's music and the map) and the menu's music, as long as the game
// thread waits for it (the music goes on decoding on threads of the sound kit's own); and the
// speed of decoding the shipped music, in times real time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.h"
#include "game/game.h"
#include "game/run_loop.h"
#include "platform/script/script.h"
#include "sound/mp3.h"

namespace {

BENCHMARK(bench::BM_FrameFloor);

bool inAssets() {
  return chdir(MARUK_ASSETS_DIR) == 0;
}

void BM_BuildGame(benchmark::State& state) {
  if (!inAssets()) {
    state.SkipWithError("no assets folder");
    return;
  }
  for (auto _ : state) {
    scriptReset();
    buildGame(game);
    state.PauseTiming();
    releaseGame(game);
    state.ResumeTiming();
  }
  scriptReset();
}
BENCHMARK(BM_BuildGame)->Unit(benchmark::kMillisecond);

// From nothing to the first frame presented: the cycle built, the demo entered (the level
// loaded) and the menu entered (its music loaded).
void BM_BuildAndFirstFrame(benchmark::State& state) {
  if (!inAssets()) {
    state.SkipWithError("no assets folder");
    return;
  }
  for (auto _ : state) {
    scriptReset();
    beginCycle(game);
    runFrame(game);
    state.PauseTiming();
    if (game.levelMap == nullptr || game.sound.musicCount != 2) {
      state.SkipWithError("the level or its music did not load");
    }
    releaseGame(game);
    state.ResumeTiming();
  }
  scriptReset();
}
BENCHMARK(BM_BuildAndFirstFrame)->Unit(benchmark::kMillisecond);

void BM_DecodeShippedMusic(benchmark::State& state, const char* name) {
  const std::string path = std::string(MARUK_ASSETS_DIR) + "/Sound/" + name + ".mp3";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  if (bytes.empty()) {
    state.SkipWithError("the track is not there");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    KitPcm pcm;
    if (!decodeMp3(bytes.data(), bytes.size(), pcm)) state.SkipWithError("it did not decode");
    seconds = static_cast<double>(pcmFrames(pcm)) / pcm.rate;
  }
  state.counters["track s"] = seconds;
  state.counters["x realtime"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_DecodeShippedMusic, menu, "track04_iter3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeShippedMusic, level, "track01_iter1")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
