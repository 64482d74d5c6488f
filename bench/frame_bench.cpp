// A whole play frame (scheduler, update and late-update walks with the collision pass,
// particles, draw walk, score line, sweep and release, then the presentation into the layers and
// the doubled picture) with the shipped level, at a typical load and at 10 and 100 times it.
//
// The world is held still (each frame is a microsecond long) so that the load stays the same for
// every iteration: the work per object is that of a moving one, but nothing leaves the playfield,
// runs out of path or reloads. The bodies are placed so that no two that are tested against
// each other overlap, so nothing dies either.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "bench_support.h"
#include "game/game.h"
#include "game/play.h"
#include "game/replay.h"
#include "game/run_loop.h"
#include "objects/bullet.h"
#include "objects/enemy.h"
#include "objects/option.h"
#include "platform/script/script.h"
#include "runtime/collision.h"
#include "sound/kit.h"

namespace {

BENCHMARK(bench::BM_FrameFloor);

// A fixed sequence, so every run lays out the same world.
struct Lcg {
  uint32_t state = 12345;
  double next(double limit) {
    state = state * 1664525u + 1013904223u;
    return limit * static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  }
};

struct Load {
  int32_t enemies, playerShots, enemyShots, options, explosions;
};

// 20 enemies, 150 bullets (100 of the ship and options, 50 of the enemies), 3 options and 4
// explosions, times the factor.
Load loadOf(int32_t factor) {
  return Load{20 * factor, 100 * factor, 50 * factor, 3 * factor, 4 * factor};
}

int32_t countAlive(int32_t kind) {
  int32_t n = 0;
  kindVisit(
      game.kindRegistry, kind, [](void*, void* user) { ++*static_cast<int32_t*>(user); }, &n);
  return n;
}

// Play entered as the menu enters it, then the load laid out in bands: enemies at the top,
// their shots above the ship and its options, the player's shots below the enemies.
void enterLoadedPlay(const Load& load) {
  scriptReset();
  if (chdir(MARUK_ASSETS_DIR) != 0) return;
  beginCycle(game);
  game.menuState = 0;
  game.gameState = 2;
  runFrame(game);  // enters play: the level loads
  // The scheduler still runs every frame, but sends no wave that would change the load.
  game.director.attackTimer = 1e9;
  // The level's music decodes on a thread of its own: let it finish before anything is timed.
  kitFinishWave(game.levelMusic);
  Lcg lcg;
  for (int32_t i = 0; i < load.options; ++i) {
    // Tested where it will be drawn, which its first update sets: start it there.
    if (COption* option = createOption(game, "iter2", Vec2(83, 200))) option->nextPos = option->pos;
  }
  for (int32_t i = 0; i < load.enemies; ++i) {
    if (CEnemy* e = spawnEnemy(game, "iter0", "path25", Vec2(0, 0))) {
      e->pos = e->nextPos = e->hitPos = Vec2(lcg.next(150), 10 + lcg.next(70));
      e->weapon.reloadTimer = 1e9;
    }
  }
  CBullet* player = makeBulletPrototype(game.screen, "player_iter0");
  CBullet* enemy = makeBulletPrototype(game.screen, "enemy_iter0");
  for (int32_t i = 0; i < load.playerShots; ++i) {
    spawnBullet(*player, Vec2(lcg.next(168), 115 + lcg.next(110)), kGroupPlayerShots);
  }
  for (int32_t i = 0; i < load.enemyShots; ++i) {
    spawnBullet(*enemy, Vec2(lcg.next(172), 5 + lcg.next(130)), kGroupEnemyShots);
  }
  delete player;
  delete enemy;
  for (int32_t i = 0; i < load.explosions; ++i) {
    burst(game.particles, static_cast<int32_t>(10 + lcg.next(156)),
          static_cast<int32_t>(20 + lcg.next(200)), 2.0f, -20.0f);
  }
}

void BM_PlayFrame(benchmark::State& state) {
  const Load load = loadOf(static_cast<int32_t>(state.range(0)));
  enterLoadedPlay(load);
  if (game.gameState != 2 || countAlive(1) != load.enemies) {
    state.SkipWithError("play did not start with the shipped assets");
    releaseGame(game);
    return;
  }
  // One frame first: it settles the options into their circle.
  scriptAdvance(1e-6);
  playFrame(game);
  presentFrame(game.screen);
  const int64_t before = bench::allocations;
  for (auto _ : state) {
    scriptAdvance(1e-6);
    playFrame(game);
    presentFrame(game.screen);
  }
  bench::reportAllocations(state, before);
  // The load must still be there at the end, or the figure measured an emptier world.
  state.counters["enemies"] = countAlive(1);
  state.counters["options"] = countAlive(2);
  state.counters["shots"] =
      game.collisionGroups.count[kGroupPlayerShots] + game.collisionGroups.count[kGroupEnemyShots];
  if (countAlive(1) != load.enemies || game.gameState != 2) {
    state.SkipWithError("the load did not hold");
  }
  releaseGame(game);
  scriptReset();
}
BENCHMARK(BM_PlayFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// What keeping every play as a replay adds to a frame of play under the typical load: the keys
// read once, the frame's clock and keys taken down, a check every 50 frames.
void BM_ReplayTakingDown(benchmark::State& state) {
  replayReset();
  // Written only when play ends, which it does not here.
  replayKeepInFile((std::filesystem::temp_directory_path() / "frame_bench.mrp").string());
  enterLoadedPlay(loadOf(1));
  if (game.gameState != 2 || countAlive(1) != loadOf(1).enemies) {
    state.SkipWithError("play did not start with the shipped assets");
  }
  for (auto _ : state) {
    scriptAdvance(1e-3);
    replayFrameStart(game);
    platTimer();  // as play reads the clock
    replayFrameEnd(game);
  }
  releaseGame(game);
  replayReset();
  scriptReset();
}
BENCHMARK(BM_ReplayTakingDown)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
