// Replays of the shipped game on the scripted platform: a play taken down plays back exactly, a
// play that goes otherwise stops at the first check that differs and says where, the replay
// folder keeps the last plays, and the golden replays in tests/game/replays still play back.
#include "game/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/machines.h"
#include "game/run_loop.h"
#include "gfx/seam_tap.h"
#include "platform/script/script.h"
#include "runtime/key_edges.h"
#include "support/temp_dir.h"

namespace {

constexpr int32_t kEsc = 1, kEnter = 28, kZ = 44, kP = 25, kLeft = 75, kRight = 77, kUp = 72;

// Every replay test runs in a copy of the shipped content, with fresh keys and latches.
class Replays : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::filesystem::path(MARUK_SOURCE_DIR) / "assets", dir_.path(),
                          std::filesystem::copy_options::recursive);
    std::fill(std::begin(keyLatch), std::end(keyLatch), 0);
    replayReset();
    game.soundWanted = 0;
  }
  void TearDown() override {
    replayReset();
    game.soundWanted = -1;
  }

  // From the menu into play, `frames` frames of it steered by a fixed pattern (with a pause),
  // then Esc; the cycle is released after.
  static void playFromMenu(int64_t frames) {
    ASSERT_TRUE(beginCycle(game));
    int64_t played = 0;
    for (int64_t f = 0; f < 100000; ++f) {
      scriptReleaseAllKeys();
      const bool inPlay = game.gameState == kGamePlay && game.menuState == kMenuNone;
      if (!inPlay && played > 0) break;
      if (!inPlay) {
        scriptSetKey(kEnter, game.menuEntered != 0 && f % 4 == 0);
      } else if (played < frames) {
        const int64_t phase = played / 40 % 4;
        scriptSetKey(phase == 0 ? kLeft : phase == 2 ? kRight : kUp, phase != 3);
        scriptSetKey(kZ, played % 90 < 70);
        scriptSetKey(kP, played == 200 || played == 260);
        ++played;
      } else {
        scriptSetKey(kEsc, true);
      }
      runFrame(game);
    }
    releaseGame(game);
  }

  // The replay played back as --verify does; -1 when exact.
  static int32_t verify(const CReplay& replay) {
    scriptReset();
    std::fill(std::begin(keyLatch), std::end(keyLatch), 0);
    replayPlayBack(replay, kReplayVerify);
    EXPECT_TRUE(beginCycle(game));
    for (int64_t f = 0; f < 1000000 && game.quitRequested == 0; ++f) runFrame(game);
    releaseGame(game);
    return replayPlayedExactly();
  }

  TempDir dir_;
};

TEST_F(Replays, APlayTakenDownPlaysBackExactly) {
  replayKeepInFile("run.mrp");
  playFromMenu(900);
  CReplay replay;
  std::string why;
  ASSERT_TRUE(readReplayFile("run.mrp", replay, why)) << why;
  ASSERT_EQ(replay.plays.size(), 1u);
  const CReplayPlay& play = replay.plays[0];
  EXPECT_EQ(replay.contentHash, contentHash());
  // The enter frame and the frames after it (paused ones too), then the one that leaves.
  EXPECT_EQ(play.keys.size(), 901u);
  EXPECT_GE(play.checks.size(), 901u / kCheckEveryFrames);
  EXPECT_EQ(play.checks.back().frame, 900);
  EXPECT_GT(play.checks.back().values[0], 0u) << "the pattern hits nothing";
  replayReset();
  EXPECT_EQ(verify(replay), -1);
  EXPECT_EQ(replayFramesShown(), 901);
}

TEST_F(Replays, APlayThatGoesOtherwiseStopsAtTheFirstCheckThatDiffers) {
  replayKeepInFile("run.mrp");
  playFromMenu(600);
  CReplay replay;
  std::string why;
  ASSERT_TRUE(readReplayFile("run.mrp", replay, why)) << why;
  replayReset();
  struct Case {
    const char* what;
    void (*change)(CReplayPlay&);
    const char* differs;
  };
  const Case cases[] = {
      {"the ship steered otherwise from frame 120",
       [](CReplayPlay& p) {
         for (size_t f = 120; f < p.keys.size(); ++f) p.keys[f] = 1u << tapKeyBit(kRight);
       },
       "differs at frame 149 of play 1: ship position"},
      {"another seed", [](CReplayPlay& p) { p.seed += 1.0; }, "random generator"},
      {"a recorded score one too high", [](CReplayPlay& p) { p.checks[3].values[0] += 1; },
       "differs at frame 199 of play 1: score"},
  };
  for (const Case& c : cases) {
    CReplay changed = replay;
    c.change(changed.plays[0]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(verify(changed), 0) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.differs), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    replayReset();
  }
}

TEST_F(Replays, TheFolderKeepsTheLastPlaysByDateAndScore) {
  replayKeepRecent((dir_.path() / "kept").string());
  // Each play scores nothing: the score it ends with tells the plays apart.
  for (int i = 0; i < kReplaysKept + 2; ++i) {
    game.score = 1000 + i;
    playFromMenu(3);
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "kept")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), static_cast<size_t>(kReplaysKept));
  for (size_t i = 0; i < names.size(); ++i) {
    // The first two plays are gone, the others kept in the order played.
    const std::string score = "_score_" + std::to_string(1002 + i);
    EXPECT_NE(names[i].find(score), std::string::npos) << names[i] << " is not " << score;
    EXPECT_EQ(names[i].substr(names[i].size() - 4), ".mrp") << names[i];
  }
}

TEST_F(Replays, AFailedWriteSaysOneLineAndPlayGoesOn) {
  replayKeepInFile("no/such/folder/run.mrp");
  testing::internal::CaptureStderr();
  playFromMenu(60);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("maruk: the replay is not kept: no/such/folder/run.mrp: ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(seamTap().on);
}

TEST_F(Replays, APlayStartedPartWayIntoTheLevelIsNotKeptAndRecordSaysSoOnce) {
  game.playFrom = 5.0;
  replayKeepRecent((dir_.path() / "kept").string());
  testing::internal::CaptureStderr();
  playFromMenu(30);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "kept"));
  replayReset();
  replayKeepInFile("run.mrp");
  testing::internal::CaptureStderr();
  playFromMenu(30);
  playFromMenu(30);
  const std::string said = testing::internal::GetCapturedStderr();
  game.playFrom = -1.0;
  EXPECT_FALSE(std::filesystem::exists("run.mrp"));
  EXPECT_EQ(said, "maruk: plays started part-way into the level are not kept as replays\n");
  // From the level's start, plays are kept again.
  playFromMenu(30);
  CReplay replay;
  std::string why;
  ASSERT_TRUE(readReplayFile("run.mrp", replay, why)) << why;
  EXPECT_EQ(replay.plays.size(), 1u);
}

// The golden replays: a minute and more of the shipped level each, with fire, hits, pauses and
// lost ships. A change to the content or to how the game plays changes them.
TEST_F(Replays, GoldenReplaysPlayBackExactly) {
  const std::filesystem::path folder =
      std::filesystem::path(MARUK_SOURCE_DIR) / "tests/game/replays";
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".mrp") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    CReplay replay;
    std::string why;
    ASSERT_TRUE(readReplayFile(entry.path().string(), replay, why)) << why;
    ASSERT_EQ(replay.contentHash, contentHash())
        << "the shipped content changed since the golden replays were made: if that is meant, "
           "make them again with `bash scripts/make_golden_replays.sh build` (docs/replays.md)";
    EXPECT_GE(replay.plays[0].keys.size(), 5000u);
    EXPECT_EQ(verify(replay), -1)
        << "the game no longer plays the golden replay as it did: if the change of play is "
           "meant, make them again with `bash scripts/make_golden_replays.sh build` "
           "(docs/replays.md)";
    replayReset();
  }
  EXPECT_GE(files, 2);
}

}  // namespace
