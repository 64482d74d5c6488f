// Plays the shipped game on the scripted platform with a scripted player and keeps the play as
// a replay: the golden replays of the tests are made by it (see docs/replays.md).
//
//   maruk-golden CONTENT_FOLDER OUT.mrp SEED [SECONDS]
//
// The player starts play from the menu, steers and fires in bursts, pauses once, plays at least
// SECONDS (60 by default) and until the ship has been lost once, then leaves with Esc. Its keys
// follow from SEED alone, so the same seed on the same content makes the same file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "game/game.h"
#include "game/machines.h"
#include "game/replay.h"
#include "game/run_loop.h"
#include "platform/script/script.h"
#include "runtime/key_edges.h"

namespace {

constexpr int32_t kEsc = 1, kEnter = 28, kZ = 44, kP = 25;
constexpr int32_t kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
constexpr int64_t kFrameLimit = 200000;

struct Player {
  std::mt19937 random;
  int32_t intent = 0;
  int32_t tapKey = -1;
  int32_t tapFrames = 0;
  bool paused = false;

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }
  int32_t pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random); }

  void tap(int32_t key) {
    tapKey = key;
    tapFrames = 2;
  }
  // The keys of the next frame; true once it has let a tap go.
  void next(int64_t playFrames, bool leave) {
    if (tapKey >= 0) {
      scriptSetKey(tapKey, tapFrames-- > 0);
      if (tapFrames < 0) tapKey = -1;
      return;
    }
    if (game.gameState != kGamePlay || game.menuState != kMenuNone) {
      scriptReleaseAllKeys();
      if (game.menuEntered != 0 && game.menuSelection == 1 && chance(0.05)) tap(kEnter);
      return;
    }
    if (leave) return tap(kEsc);
    // One pause of about two seconds, a fifth of the way in.
    if (!paused && playFrames == 1000) {
      paused = true;
      return tap(kP);
    }
    if (game.paused == -1) {
      if (playFrames > 1160) tap(kP);
      return;
    }
    if (--intent <= 0) {
      intent = 5 + pick(50);
      scriptReleaseAllKeys();
      const int32_t steer[] = {kLeft, kRight, kUp, kDown};
      scriptSetKey(steer[pick(4)], chance(0.8));
      if (chance(0.3)) scriptSetKey(steer[pick(4)], true);
      scriptSetKey(kZ, chance(0.85));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fputs("Usage: maruk-golden CONTENT_FOLDER OUT.mrp SEED [SECONDS]\n", stderr);
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[2]);
  const double seconds = argc == 5 ? std::atof(argv[4]) : 60.0;
  std::error_code error;
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "maruk-golden: %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  scriptReset();
  for (int32_t& latch : keyLatch) latch = 0;
  replayReset();
  replayKeepInFile(out.string());
  game.soundWanted = 0;
  if (!beginCycle(game)) return 1;
  Player player{std::mt19937(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)))};
  int64_t frames = 0, playFrames = 0;
  int32_t losses = 0;
  bool playing = false, left = false;
  while (frames < kFrameLimit && !left) {
    const bool enough = playFrames * 0.012 >= seconds && losses > 0 && game.score > 0;
    player.next(playFrames, enough);
    const bool wasPlaying = game.gameState == kGamePlay && game.gameEntered != 0;
    runFrame(game);
    ++frames;
    if (game.gameState == kGamePlay) {
      playing = true;
      ++playFrames;
      if (wasPlaying && game.gameEntered == 0) ++losses;
    } else if (playing) {
      left = true;
    }
  }
  const int32_t score = game.score;
  releaseGame(game);
  if (!left) {
    std::fputs("maruk-golden: the play did not end\n", stderr);
    return 1;
  }
  std::printf("%s: %lld frames of play (%.1f s), %d ship%s lost, score %d, %lld bytes\n",
              out.c_str(), static_cast<long long>(playFrames), playFrames * 0.012, losses,
              losses == 1 ? "" : "s", score,
              static_cast<long long>(std::filesystem::file_size(out, error)));
  return 0;
}
