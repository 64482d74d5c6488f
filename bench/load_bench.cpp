// Loading large hostile tables, on the scripted platform: the shipped game with an enemy table
// of N rows, from nothing to the first frame (the menu over the demo); a flight path of N nodes
// that each branch; and one step of an enemy along such a path, which must not grow with N.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/content_budget.h"
#include "bench_support.h"
#include "game/game.h"
#include "game/run_loop.h"
#include "paths/path_follower.h"
#include "paths/path_node.h"
#include "platform/script/script.h"

namespace {

namespace fs = std::filesystem;

// A game folder of its own, entered for as long as it lives and then removed.
class GameFolder {
 public:
  GameFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "maruk-load-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~GameFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path previous_, path_;
};

// The shipped assets, but for an enemy table of the given rows (every one a copy of the first
// shipped enemy under a name of its own). False when the folder could not be made.
bool writeWorld(const GameFolder& dir, int64_t rows) {
  if (dir.path().empty()) return false;
  const fs::path assets = MARUK_ASSETS_DIR;
  for (const char* folder : {"Graphics", "Sound", "Path"}) {
    fs::create_directory_symlink(assets / folder, dir.path() / folder);
  }
  fs::create_symlink(assets / "test_map_save_iter3_1.txt",
                     dir.path() / "test_map_save_iter3_1.txt");
  fs::create_directory(dir.path() / "Data");
  for (const char* table : {"prototypes_weapon.txt", "prototypes_attack_word.txt"}) {
    fs::copy_file(assets / "Data" / table, dir.path() / "Data" / table);
  }
  fs::current_path(dir.path());
  std::ofstream out(dir.path() / "Data/prototypes_enemy.txt", std::ios::binary);
  out << "x\tname\tarmor\tdamage\tweapon\twidth\theight\toffset_x\toffset_y\tspritesheet"
         "\tspritesheet_x\tspritesheet_y\tmax_velocity\tacceleration\tpoints\n";
  out << "x\titer0\t3\t1\tenemy_iter0\t20\t20\t6\t6\tenemy_iter0\t0\t0\t110\t260\t100\n";
  for (int64_t i = 1; i < rows; ++i) {
    out << "x\te" << i << "\t3\t1\tenemy_iter0\t20\t20\t6\t6\tenemy_iter0\t0\t0\t110\t260\t100\n";
  }
  return static_cast<bool>(out);
}

void BM_EnemyRowsToMenu(benchmark::State& state) {
  GameFolder dir;
  if (!writeWorld(dir, state.range(0))) {
    state.SkipWithError("no game folder");
    return;
  }
  for (auto _ : state) {
    scriptReset();
    beginCycle(game);
    runFrame(game);
    state.PauseTiming();
    if (game.menuEntered == 0) state.SkipWithError("the menu did not come up");
    state.counters["content_MB"] = static_cast<double>(contentInUse()) / kMegabyte;
    releaseGame(game);
    state.ResumeTiming();
  }
  scriptReset();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EnemyRowsToMenu)
    ->Arg(1000)
    ->Arg(30000)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// N nodes in a ring of branches: each node's gate sends a follower to the node before it.
std::string gatedPath(int64_t nodes) {
  std::string text;
  for (int64_t i = 0; i < nodes; ++i) {
    text += "node\n\tname=" + std::to_string(i) + "\n\tx=" + std::to_string(i % 176) +
            "\n\ty=" + std::to_string(i % 240) +
            "\n\taltgate=1\n\taltnext=" + std::to_string(i == 0 ? nodes - 1 : i - 1) + "\n";
  }
  return text;
}

void BM_LoadGatedPath(benchmark::State& state) {
  const std::string text = gatedPath(state.range(0));
  for (auto _ : state) {
    CPathNode* first = parsePath(text);
    benchmark::DoNotOptimize(first);
    state.PauseTiming();
    freePath(first);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadGatedPath)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A follower taking a branch at every step: the cost of one frame's path step.
void BM_StepGatedPath(benchmark::State& state) {
  CPathNode* first = parsePath(gatedPath(state.range(0)));
  CPathWalker walker;
  walker.targetNode = first;
  walker.maxVelocity = 1e12;
  for (auto _ : state) {
    arriveAtNode(walker, 1.0);
    if (!walker.targetNode) walker.targetNode = first;
    benchmark::DoNotOptimize(walker.targetNode);
  }
  freePath(first);
}
BENCHMARK(BM_StepGatedPath)->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
