// Half an hour of the shipped game on the scripted platform: the menu over the demo, play with
// random keys, game overs, returns to the menu, pauses and Ctrl+F4 rebuilds, with no message,
// no wait for a key and no memory left behind from one rebuild to the next.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "game/game.h"
#include "game/machines.h"
#include "game/run_loop.h"
#include "platform/script/script.h"
#include "runtime/key_edges.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int32_t kEsc = 1, kEnter = 28, kZ = 44, kP = 25, kCtrl = 29, kF4 = 62;
constexpr int32_t kUp = 72, kLeft = 75, kRight = 77, kDown = 80;

// Bytes the program holds on the heap right now. AddressSanitizer counts exactly what is
// asked for; glibc's figures also move with the chunks it keeps cached for reuse.
#if defined(__SANITIZE_ADDRESS__)
size_t liveHeapBytes() {
  return __sanitizer_get_current_allocated_bytes();
}
constexpr size_t kHeapNoise = 1024;
#else
size_t liveHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
constexpr size_t kHeapNoise = 32 * 1024;
#endif

int32_t listLength(const CObjectList& list) {
  int32_t n = 0;
  for (const CListEntry* e = list.head->next; e; e = e->next) ++n;
  return n;
}

int32_t enemyCount() {
  int32_t n = 0;
  kindVisit(
      game.kindRegistry, kKindEnemy, [](void*, void* user) { ++*static_cast<int32_t*>(user); }, &n);
  return n;
}

// A player at the keyboard: steers and fires in bursts, now and then pauses or leaves play, and
// in the menu moves the highlight and confirms after a while.
class RandomPlayer {
 public:
  explicit RandomPlayer(uint32_t seed) : random_(seed) {}

  // Sets the keys for the next frame.
  void nextFrame() {
    applyHeld();
    if (tapKey_ >= 0) {  // a tap is held for two frames, then let go for at least one
      if (tapFrames_-- > 0) {
        scriptSetKey(tapKey_, true);
        return;
      }
      scriptSetKey(tapKey_, false);
      tapKey_ = -1;
      return;
    }
    if (game.gameState == kGamePlay && game.menuState == kMenuNone) {
      playFrame();
    } else {
      menuFrame();
    }
  }

 private:
  void applyHeld() {
    for (int32_t key : {kLeft, kRight, kUp, kDown, kZ}) scriptSetKey(key, held_[key] != 0);
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  int32_t pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random_); }

  void tap(int32_t key) {
    tapKey_ = key;
    tapFrames_ = 2;
    scriptSetKey(key, true);
  }

  void playFrame() {
    if (game.paused == -1) {  // a pause lasts a few seconds of frames
      if (chance(0.01)) tap(kP);
      return;
    }
    if (chance(0.0004)) return tap(kP);
    if (chance(0.0004)) return tap(kEsc);
    if (--intentFrames_ <= 0) {
      intentFrames_ = 5 + pick(60);
      std::fill(std::begin(held_), std::end(held_), 0);
      const int32_t steer[] = {kLeft, kRight, kUp, kDown};
      held_[steer[pick(4)]] = chance(0.7);
      if (chance(0.3)) held_[steer[pick(4)]] = 1;
      held_[kZ] = chance(0.85);
    }
    applyHeld();
  }

  void menuFrame() {
    std::fill(std::begin(held_), std::end(held_), 0);
    applyHeld();
    if (chance(0.01)) return tap(chance(0.5) ? kUp : kDown);
    // Entry 4 and Esc would quit; a player who means to play confirms anything else.
    if (chance(0.01) && game.menuSelection != 4) tap(chance(0.7) ? kEnter : kZ);
  }

  std::mt19937 random_;
  int32_t held_[128] = {};
  int32_t intentFrames_ = 0;
  int32_t tapKey_ = -1;
  int32_t tapFrames_ = 0;
};

struct Tally {
  int64_t frames = 0, demoFrames = 0, playFrames = 0, pausedFrames = 0;
  int32_t plays = 0, gameOvers = 0, menuReturns = 0, rebuilds = 0, maxEnemies = 0;
  int32_t maxObjects = 0, maxBursts = 0;
};

TEST(LongRun, HalfAnHourOfDemoAndPlayLeavesNothingBehindAcrossRebuilds) {
  TempDir dir;
  std::filesystem::copy(std::filesystem::path(MARUK_SOURCE_DIR) / "assets", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::fill(std::begin(keyLatch), std::end(keyLatch), 0);
  scriptSetMouse(-1, -1, 0);

  std::mt19937 random(7);
  std::uniform_real_distribution<double> step(0.0, 1.0);
  constexpr double kRunSeconds = 30 * 60;
  constexpr double kSecondsPerCycle = 4 * 60;

  RandomPlayer player(20240611);
  Tally tally;
  std::vector<size_t> afterRelease;
  afterRelease.reserve(64);  // before the first reading, so that it does not grow under them
  const int32_t scoreAtStart = game.score;
  const double start = scriptTime();
  const size_t beforeFirstBuild = liveHeapBytes();

  while (scriptTime() - start < kRunSeconds) {
    beginCycle(game);
    const double cycleStart = scriptTime();
    int32_t lastState = -1;
    while (game.quitRequested != -1 && game.restartRequested != -1) {
      const bool rebuildNow =
          scriptTime() - cycleStart >= kSecondsPerCycle || scriptTime() - start >= kRunSeconds;
      if (rebuildNow) {
        scriptSetKey(kCtrl, true);
        scriptSetKey(kF4, true);
      } else {
        player.nextFrame();
      }
      const bool wasPlaying = game.gameState == kGamePlay && game.gameEntered == -1;
      // Besides the 12 ms sleep of every frame: mostly frames as long as the frame clock
      // counts (0.1 s), some at full speed. Half an hour takes about 20 000 frames, which
      // keeps the run short under the sanitizers.
      scriptAdvance(step(random) < 0.75 ? 0.1 : 0.03 * step(random));
      runFrame(game);
      ++tally.frames;
      if (game.gameState == kGameDemo) ++tally.demoFrames;
      if (game.gameState == kGamePlay) ++tally.playFrames;
      if (game.paused == -1) ++tally.pausedFrames;
      if (wasPlaying && game.gameState == kGamePlay && game.gameEntered == 0) ++tally.gameOvers;
      if (lastState == kGamePlay && game.gameState == kGameDemo) ++tally.menuReturns;
      if (lastState != kGamePlay && game.gameState == kGamePlay) ++tally.plays;
      lastState = game.gameState;
      tally.maxEnemies = std::max(tally.maxEnemies, enemyCount());
      tally.maxObjects = std::max(tally.maxObjects, listLength(game.releaseList));
      tally.maxBursts = std::max(tally.maxBursts, game.particles.burstCount);
    }
    releaseGame(game);
    scriptReleaseAllKeys();
    ++tally.rebuilds;
    afterRelease.push_back(liveHeapBytes());
  }

  std::printf(
      "%lld frames in %.0f s: %lld demo, %lld play (%lld paused); %d plays, %d game "
      "overs, %d returns to the menu, %d cycles; at most %d enemies, %d objects, %d "
      "bursts; %d points\n",
      static_cast<long long>(tally.frames), scriptTime() - start,
      static_cast<long long>(tally.demoFrames), static_cast<long long>(tally.playFrames),
      static_cast<long long>(tally.pausedFrames), tally.plays, tally.gameOvers, tally.menuReturns,
      tally.rebuilds, tally.maxEnemies, tally.maxObjects, tally.maxBursts,
      game.score - scoreAtStart);

  EXPECT_TRUE(scriptLines().empty()) << "first message: " << scriptLines().front();
  EXPECT_EQ(scriptWaitKeyCount(), 0);

  // The run went where it was meant to go.
  EXPECT_GE(tally.rebuilds, 6);
  EXPECT_GE(tally.gameOvers, 3);
  EXPECT_GE(tally.menuReturns, 2);
  EXPECT_GT(tally.pausedFrames, 0);
  EXPECT_GT(tally.playFrames, tally.frames / 3);
  EXPECT_GT(game.score, scoreAtStart);

  // Dead objects and finished bursts are let go within a cycle...
  EXPECT_LE(tally.maxObjects, 500);
  EXPECT_LE(tally.maxBursts, 100);
  // ...and a rebuild leaves nothing behind: after every release the heap is back where the
  // second one left it (the first may fill caches that live for the whole process), and that is
  // close to where it stood before the first build.
  ASSERT_GE(afterRelease.size(), 3u);
  for (size_t i = 2; i < afterRelease.size(); ++i) {
    EXPECT_LE(afterRelease[i], afterRelease[1] + kHeapNoise) << "after rebuild " << i;
  }
  EXPECT_LE(afterRelease[1], beforeFirstBuild + 64 * 1024);
}

}  // namespace
