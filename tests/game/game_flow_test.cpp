// Whole frames of the game, driven through the menu and mode machines on the scripted platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/bmp_writer.h"
#include "game/game.h"
#include "game/machines.h"
#include "game/run_loop.h"
#include "objects/option_formation.h"
#include "objects/player.h"
#include "platform/script/script.h"
#include "platform/script/script_audio.h"
#include "runtime/key_edges.h"
#include "support/address_space.h"
#include "support/temp_dir.h"

namespace {

constexpr int32_t kEsc = 1, kEnter = 28, kZ = 44, kUp = 72, kDown = 80, kP = 25;

// Menu rows in colours that the grey-noise blender visibly changes.
constexpr uint32_t kTitleColour = 0x803020;
uint32_t entryColour(int32_t entry) {
  return 0x204000 + 0x10 * static_cast<uint32_t>(entry);
}
constexpr uint32_t kGroundColour = 0x102030;

std::string bytesOf(const std::vector<unsigned char>& v) {
  return std::string(v.begin(), v.end());
}

// A small but complete level: the weapons the ship and options need, the demo's enemy on two
// long paths, one attack word, a one-colour tileset and a map.
void writeLevel(const TempDir& dir) {
  dir.write("Graphics/menu_iter2.bmp", bytesOf(makeBmp(128, 160, 24, [](int32_t, int32_t y) {
              return y < 32 ? kTitleColour : entryColour(y / 32);
            })));
  // Sheets of nothing but the transparent colour: they load (so no load is retried each
  // shot) and draw nothing, keeping the picture checks simple.
  for (const char* name : {"boss_iter0", "enemy_iter0", "player_iter0", "ebullet_iter0",
                           "bullet_iter0", "option_iter2"}) {
    dir.write(std::string("Graphics/") + name + ".bmp",
              bytesOf(makeBmp(32, 32, 24, [](int32_t, int32_t) { return 0xFF00FF; })));
  }
  dir.write("Graphics/ground_iter0.bmp",
            bytesOf(makeBmp(16, 16, 24, [](int32_t, int32_t) { return kGroundColour; })));
  dir.write("Data/prototypes_weapon.txt",
            "x\tname\ticon\tfiringsound\treloadtime\tbullet\n"
            "x\tplayer_iter0\t\t\t0.1\tplayer_iter0\n"
            "x\toption_iter2\t\t\t0.25\toption_iter2\n"
            "x\tgun\t\t\t1.0\tenemy_iter0\n");
  dir.write("Data/prototypes_enemy.txt",
            "x\tname\tarmor\tweapon\twidth\theight\tmax_velocity\tacceleration\tpoints\n"
            "x\titer0\t3\tgun\t20\t20\t40\t200\t10\n");
  dir.write("Data/prototypes_attack_word.txt",
            "x\tname\tnumenemies\tspawndelay\tenemyprototypename\tpathname\n"
            "x\twave\t2\t0.5\titer0\tpath25\n");
  const std::string longPath = "node\n\tx=40\n\ty=-40\nnode\n\tx=40\n\ty=2000\n";
  dir.write("Path/path25.path", longPath);
  dir.write("Path/path27.path", longPath);
  dir.write("test_map_save_iter3_1.txt",
            "map.tileset:\n ground_iter0\nmap.width:\n 11\nmap.height:\n 20\n"
            "map.terrain:\n 0\nai.difficulty:\n easy\nai.boss:\n none\nai.enemies:\n none\n"
            "ai.words:\n wave\n");
}

int32_t kindCount(int32_t kind) {
  int32_t n = 0;
  kindVisit(
      game.kindRegistry, kind, [](void*, void* user) { ++*static_cast<int32_t*>(user); }, &n);
  return n;
}

// The window pixel over playfield pixel (x, y), colour only.
uint32_t fieldPixel(int32_t x, int32_t y) {
  return scriptWindowPixel(2 * x, 2 * y) & 0xFFFFFF;
}

bool menuShown() {
  return fieldPixel(30, 20) == kTitleColour;
}

// Does the window show the text as the font draws it: white exactly where its glyphs are?
bool windowShowsText(const std::string& text, int32_t x, int32_t y) {
  PlatImage* expected = platCreateImage(8 * static_cast<int32_t>(text.size()), 8, 0);
  platDrawText(expected, 0, 0, text.c_str());
  bool same = true;
  for (int32_t j = 0; j < 8 && same; ++j) {
    for (int32_t i = 0; i < expected->width && same; ++i) {
      const bool glyph = expected->pixels[j * expected->width + i] != 0;
      same = glyph == (fieldPixel(x + i, y + j) == 0xFFFFFF);
    }
  }
  platDestroyImage(expected);
  return same;
}

class GameFlow : public testing::Test {
 protected:
  void SetUp() override {
    writeLevel(dir);
    std::fill(std::begin(keyLatch), std::end(keyLatch), 0);
    game.score = 0;
    scriptSetMouse(-1, -1, 0);
    beginCycle(game);
  }
  void TearDown() override { releaseGame(game); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) runFrame(game);
  }
  // Held for one frame, then let go for one.
  void press(int32_t code) {
    scriptSetKey(code, true);
    frames(1);
    scriptSetKey(code, false);
    frames(1);
  }
  void startPlay() {
    frames(1);
    game.menuSelection = 1;
    press(kEnter);  // confirmed in this frame, entered in the next
    ASSERT_EQ(game.gameState, kGamePlay);
    ASSERT_EQ(game.gameEntered, -1);
  }

  TempDir dir;
};

TEST_F(GameFlow, TheFirstFrameEntersTheMenuOverTheDemo) {
  frames(1);
  EXPECT_EQ(game.gameState, kGameDemo);
  EXPECT_EQ(game.gameEntered, -1);
  EXPECT_EQ(game.demoMode, -1);
  EXPECT_EQ(game.menuState, kMenuTitle);
  EXPECT_EQ(game.menuEntered, -1);
  EXPECT_TRUE(scriptCursorVisible());
  frames(1);
  EXPECT_TRUE(menuShown());
  EXPECT_EQ(fieldPixel(30, 96 + 10), entryColour(2)) << "entry 2 plain";
  int32_t lit = 0;  // entry 1 is highlighted: grey noise ORed over its colour
  for (int32_t x = 30; x < 60; ++x) {
    const uint32_t p = fieldPixel(x, 64 + 10);
    EXPECT_EQ(p | entryColour(1), p);
    lit += p != entryColour(1);
  }
  EXPECT_GT(lit, 20);
}

TEST_F(GameFlow, UpAndDownWrapAroundAndAHeldKeyMovesOnce) {
  struct Step {
    std::vector<int32_t> keys;  // held together for one frame
    int32_t selection;          // afterwards
  };
  const std::vector<Step> steps = {
      {{kUp}, 4},   {{kDown}, 1}, {{kDown}, 2}, {{kUp, kDown}, 2},
      {{kDown}, 3}, {{kDown}, 4}, {{kDown}, 1},
  };
  frames(1);
  for (const Step& step : steps) {
    for (int32_t k : step.keys) scriptSetKey(k, true);
    frames(1);
    for (int32_t k : step.keys) scriptSetKey(k, false);
    frames(1);
    EXPECT_EQ(game.menuSelection, step.selection);
  }
  scriptSetKey(kDown, true);
  frames(10);
  EXPECT_EQ(game.menuSelection, 2) << "ten frames of one press";
}

TEST_F(GameFlow, TheMouseSelectsByBandsAndOnlyWhenItMoves) {
  struct Case {
    int32_t x, y, selection;
  };
  // y is in window pixels; the bands are in playfield pixels (y / 2).
  const std::vector<Case> cases = {
      {10, 2 * 75, 1},   // entry 1's band
      {10, 2 * 100, 1},  // a gap between bands keeps the selection
      {10, 2 * 107, 2}, {11, 2 * 107, 2}, {10, 2 * 170, 4},
      {10, 2 * 60, 0},                                       // above the entries: nothing
      {10, 2 * 95, 0},  {10, 2 * 140, 3}, {10, 2 * 190, 0},  // below the entries
      {0, 2 * 75, 0},                                        // x = 0 never counts as moved
      {-1, 2 * 75, 0},
  };
  frames(1);
  for (const Case& c : cases) {
    scriptSetMouse(c.x, c.y, 0);
    frames(1);
    EXPECT_EQ(game.menuSelection, c.selection) << "mouse at " << c.x << ", " << c.y;
  }
}

TEST_F(GameFlow, AClickConfirmsOnlyInsideTheWindow) {
  frames(1);
  scriptSetMouse(1, 1, 0);
  frames(1);
  game.menuSelection = 4;
  scriptSetMouse(-1, -1, 1);
  frames(1);
  EXPECT_EQ(game.quitRequested, 0) << "a click outside does not confirm";
  scriptSetMouse(-1, -1, 0);
  frames(1);
  scriptSetMouse(-1, -1, 1);
  frames(1);
  scriptSetMouse(0, 0, 1);  // comes in with the button held: the held state outside was not kept
  frames(1);
  EXPECT_EQ(game.quitRequested, -1);
}

TEST_F(GameFlow, EntryOneStartsPlayWithTheFourLoadingLines) {
  frames(1);
  game.menuSelection = 1;
  scriptSetKey(kZ, true);
  frames(1);
  scriptSetKey(kZ, false);
  bool linesShown = false;
  const int64_t before = scriptPresentCount();
  scriptOnPresent([&](int64_t frame) {
    if (frame == before + 4) {  // the last loading line, before the terrain is drawn
      linesShown = windowShowsText("Loading Graphics...", 0, 0) &&
                   windowShowsText("Loading Sounds...", 0, 8) &&
                   windowShowsText("Loading Music...", 0, 16) &&
                   windowShowsText("Loading Map...", 0, 24);
    }
  });
  frames(1);
  scriptOnPresent(nullptr);
  EXPECT_TRUE(linesShown);
  EXPECT_EQ(game.gameState, kGamePlay);
  EXPECT_EQ(game.demoMode, 0);
  EXPECT_FALSE(scriptCursorVisible());
  EXPECT_EQ(game.menuState, kMenuNone);
}

TEST_F(GameFlow, EntriesTwoAndThreeHideTheMenuForOneFrameOnly) {
  for (int32_t entry : {2, 3}) {
    frames(2);
    ASSERT_TRUE(menuShown());
    const auto menuTrackLoads = [] {
      const auto& lines = scriptLines();
      return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("track04_iter3") != std::string::npos;
      });
    };
    const auto loadsBefore = menuTrackLoads();
    game.menuSelection = entry;
    scriptSetKey(kEnter, true);
    frames(1);
    scriptSetKey(kEnter, false);
    EXPECT_TRUE(menuShown()) << "the confirming frame still draws the menu";
    frames(1);
    EXPECT_FALSE(menuShown()) << "entry " << entry;
    frames(1);
    EXPECT_TRUE(menuShown()) << "entry " << entry;
    EXPECT_EQ(menuTrackLoads(), loadsBefore) << "the menu is not entered again";
  }
}

TEST_F(GameFlow, EscInPlayReturnsToTheMenuAndTheSamePressDoesNotQuit) {
  startPlay();
  frames(3);
  scriptSetKey(kEsc, true);
  frames(5);
  scriptSetKey(kEsc, false);
  frames(2);
  EXPECT_EQ(game.gameState, kGameDemo);
  EXPECT_EQ(game.demoMode, -1);
  EXPECT_EQ(game.menuState, kMenuTitle);
  EXPECT_EQ(game.quitRequested, 0);
  EXPECT_TRUE(menuShown());
  press(kEsc);
  EXPECT_EQ(game.quitRequested, -1) << "a new press in the menu quits";
}

TEST_F(GameFlow, AGameOverStartsAFreshPlayAndKeepsTheScore) {
  startPlay();
  frames(5);
  game.score = 120;
  game.player->armor = 0;
  game.player->shield = 0;
  frames(1);
  EXPECT_EQ(game.gameEntered, 0) << "play starts afresh in the next frame";
  frames(1);
  ASSERT_NE(game.player, nullptr);
  EXPECT_EQ(game.player->armor, 10);
  EXPECT_EQ(game.player->hitPos, Vec2(83, 216));
  ASSERT_NE(game.optionFormation, nullptr);
  EXPECT_EQ(game.optionFormation->count, 0);
  EXPECT_EQ(game.score, 120);
}

TEST_F(GameFlow, APauseDoesNotCountAsFrameTime) {
  startPlay();
  frames(3);
  const double delta = game.frameDelta;
  EXPECT_NEAR(delta, 0.012, 1e-9);
  scriptSetKey(kP, true);
  frames(1);
  scriptSetKey(kP, false);
  EXPECT_EQ(game.paused, -1);
  const Vec2 shipBefore = game.player->hitPos;
  scriptSetKey(75, true);  // steering does nothing while paused
  for (int i = 0; i < 10; ++i) {
    scriptAdvance(1.0);
    frames(1);
  }
  scriptSetKey(75, false);
  EXPECT_EQ(game.player->hitPos, shipBefore);
  press(kP);
  EXPECT_EQ(game.paused, 0);
  EXPECT_NEAR(game.frameDelta, delta, 1e-9) << "the first delta after the pause";
}

TEST_F(GameFlow, EscAndPInOneFrameToggleThePauseAndLeaveNextFrame) {
  startPlay();
  frames(2);
  scriptSetKey(kEsc, true);
  scriptSetKey(kP, true);
  frames(1);
  EXPECT_EQ(game.paused, -1);
  EXPECT_EQ(game.gameEntered, 0);
  EXPECT_EQ(game.gameState, kGameDemo);
  frames(1);
  EXPECT_EQ(game.demoMode, -1) << "back to the demo";
  EXPECT_EQ(game.paused, 0) << "leaving play ends the pause";
}

// Esc while paused: the demo behind the menu moves again, and the next game starts running.
TEST_F(GameFlow, EscWhilePausedEndsThePause) {
  startPlay();
  frames(2);
  press(kP);
  ASSERT_EQ(game.paused, -1);
  press(kEsc);
  frames(1);
  ASSERT_EQ(game.demoMode, -1);
  EXPECT_EQ(game.paused, 0);
  scriptAdvance(0.05);
  frames(1);
  EXPECT_GE(game.frameDelta, 0.05) << "the demo's clock runs";
  startPlay();
  EXPECT_EQ(game.paused, 0);
  const Vec2 shipBefore = game.player->hitPos;
  scriptSetKey(75, true);
  frames(3);
  scriptSetKey(75, false);
  EXPECT_NE(game.player->hitPos, shipBefore) << "the new game is not frozen";
}

TEST_F(GameFlow, TheScoreLineShowsThePoints) {
  startPlay();
  frames(2);
  EXPECT_TRUE(windowShowsText("Points:0", 0, 0));
  game.score = -35;
  frames(1);
  EXPECT_TRUE(windowShowsText("Points:-35", 0, 0));
}

TEST_F(GameFlow, TheDemoSendsOnePairOfEnemiesEveryThreeTenthsOfASecond) {
  releaseGame(game);
  scriptSetTime(1e6);  // past any spawn time an earlier test left behind
  beginCycle(game);
  frames(1);
  EXPECT_EQ(kindCount(1), 0) << "the enter frame spawns nothing";
  frames(1);
  EXPECT_EQ(kindCount(1), 2);
  int32_t pairs = 1;
  for (int i = 0; i < 90; ++i) {
    const int32_t before = kindCount(1);
    frames(1);
    const int32_t added = kindCount(1) - before;
    ASSERT_TRUE(added == 0 || added == 2) << "at most one pair a frame";
    pairs += added / 2;
  }
  // 90 frames of 12 ms: a pair each 0.3 s or the frame after, so three more.
  EXPECT_EQ(pairs, 4);
}

// --- the run loop -------------------------------------------------------------------------

constexpr int32_t kCtrl = 29, kAlt = 56, kF4 = 62;

TEST(RunLoop, HoldingCtrlF4RebuildsExactlyOnce) {
  TempDir dir;
  int64_t cycleFrames = 0, opensSeen = 0, pollsWhileClosed = 0;
  scriptOnPresent([&](int64_t) {
    if (scriptWindowOpenCount() != opensSeen) {
      opensSeen = scriptWindowOpenCount();
      cycleFrames = 0;
    }
    ++cycleFrames;
    if (opensSeen == 1 && cycleFrames == 3) {
      scriptSetKey(kCtrl, true);
      scriptSetKey(kF4, true);
    }
    if (opensSeen == 2 && cycleFrames == 3) {
      scriptSetKey(kAlt, true);
      scriptSetKey(kF4, true);
    }
  });
  scriptOnKeyPoll([&](int32_t) {
    if (scriptWindowOpen() || opensSeen != 1) return;
    // Between cycles: still held, so nothing may be built yet.
    if (++pollsWhileClosed == 40) scriptReleaseAllKeys();
  });
  runGame();
  EXPECT_EQ(scriptWindowOpenCount(), 2);
  EXPECT_GE(pollsWhileClosed, 40);
  EXPECT_FALSE(scriptWindowOpen());
}

TEST(RunLoop, AltF4AndCtrlF4InOneFrameRebuild) {
  TempDir dir;
  scriptOnPresent([&](int64_t frame) {
    if (frame == 2) {
      scriptSetKey(kCtrl, true);
      scriptSetKey(kAlt, true);
      scriptSetKey(kF4, true);
    }
  });
  scriptOnKeyPoll([&](int32_t) {
    if (scriptWindowOpenCount() == 1 && !scriptWindowOpen()) {  // between the two cycles
      scriptReleaseAllKeys();
      scriptOnPresent([](int64_t) { scriptRequestClose(); });
    }
  });
  runGame();
  EXPECT_EQ(scriptWindowOpenCount(), 2);
}

TEST(RunLoop, AltF4Quits) {
  TempDir dir;
  scriptOnPresent([&](int64_t frame) {
    if (frame == 5) {
      scriptSetKey(kAlt, true);
      scriptSetKey(kF4, true);
    }
  });
  EXPECT_EQ(runGame(), -1);
  EXPECT_EQ(scriptWindowOpenCount(), 1);
  EXPECT_FALSE(scriptWindowOpen());
}

// The command line's choices, as main hands them to the game: each cycle's window fullscreen (a
// restart included), and with the sound off no device is asked for, so a missing one is never
// reported and never waited on.
TEST(RunLoop, TheCommandLinesChoicesHoldForEveryCycle) {
  struct Case {
    int32_t fullscreen, sound;
    bool deviceFails;
    int64_t deviceOpens, startFailures;
  };
  for (const Case c : {Case{-1, 0, true, 0, 0}, Case{0, -1, true, 0, 2}, Case{-1, -1, false, 2, 0},
                       Case{0, 0, false, 0, 0}}) {
    scriptReset();
    TempDir dir;
    writeLevel(dir);
    if (c.deviceFails) scriptAudioFailOpens("no sound device here");
    game.startFullscreen = c.fullscreen;
    game.soundWanted = c.sound;
    std::vector<bool> fullscreenSeen;
    scriptOnPresent([&](int64_t frame) {
      if (frame == 3 || frame == 9) {
        fullscreenSeen.push_back(scriptWindowFullscreen());
        EXPECT_EQ(scriptWindowWidth(), 352);  // the window's picture, shown over the display
        EXPECT_EQ(scriptWindowHeight(), 480);
      }
      if (frame == 5) {
        scriptSetKey(kCtrl, true);
        scriptSetKey(kF4, true);
      }
      if (frame == 11) scriptRequestClose();
    });
    scriptOnKeyPoll([&](int32_t) {
      if (!scriptWindowOpen()) scriptReleaseAllKeys();
    });
    runGame();
    game.startFullscreen = 0;
    game.soundWanted = -1;
    EXPECT_EQ(scriptWindowOpenCount(), 2);
    EXPECT_EQ(fullscreenSeen, std::vector<bool>(2, c.fullscreen != 0)) << c.fullscreen;
    EXPECT_EQ(scriptAudioOpenCount(), c.deviceOpens) << c.sound;
    const std::vector<std::string>& lines = scriptLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: fbs_Init() !"), c.startFailures)
        << c.sound;
    // Silent, the level's missing sounds are never looked for: nothing to report, no wait.
    if (c.sound == 0) {
      EXPECT_EQ(scriptWaitKeyCount(), 0);
      for (const std::string& line : lines) {
        EXPECT_EQ(line.find("sound"), std::string::npos) << line;
        EXPECT_EQ(line.find("music"), std::string::npos) << line;
      }
    } else {
      EXPECT_GT(scriptWaitKeyCount(), 0);
    }
  }
}

// Refused in the first cycle or in a restart's, the window ends the game at once: nothing of
// that cycle starts, no sound and no frame, and the game does not wait to be killed.
TEST(RunLoop, AWindowThatCannotOpenEndsTheGame) {
  for (const int64_t cyclesBefore : {0, 1}) {
    scriptReset();
    TempDir dir;
    int64_t presentsBefore = 0, audioOpensBefore = 0;
    scriptRefuseWindows(cyclesBefore == 0);
    scriptOnPresent([&](int64_t frame) {
      if (frame == 3) {
        scriptSetKey(kCtrl, true);
        scriptSetKey(kF4, true);
      }
    });
    scriptOnKeyPoll([&](int32_t) {
      if (scriptWindowOpenCount() != 1 || scriptWindowOpen()) return;
      scriptReleaseAllKeys();
      presentsBefore = scriptPresentCount();
      audioOpensBefore = scriptAudioOpenCount();
      scriptRefuseWindows(true);
    });
    EXPECT_EQ(runGame(), 0) << cyclesBefore << " cycles before";
    EXPECT_EQ(scriptWindowOpenCount(), cyclesBefore);
    EXPECT_EQ(scriptPresentCount(), presentsBefore);
    EXPECT_EQ(scriptAudioOpenCount(), audioOpensBefore);
    EXPECT_FALSE(scriptAudioIsOpen());
    if (cyclesBefore > 0) {
      EXPECT_GE(presentsBefore, 3) << "the first cycle ran";
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizers reserve far more address space up front, so this test runs in the plain builds.
// Memory that runs out within a frame, where nothing can go on without it, ends the game with a
// line instead of an abort.
TEST(RunLoop, MemoryThatRunsOutInAFrameEndsTheGameWithALine) {
  TempDir dir;
  EXPECT_EXIT(
      {
        scriptOnPresent([](int64_t frame) {
          if (frame != 3) return;
          limitAddressSpace(4 << 20);
          std::vector<char> most(64 << 20);
          most[0] = 1;
        });
        std::_Exit(runGame() == 0 ? 7 : 1);
      },
      testing::ExitedWithCode(7), "maruk: out of memory");
}
#endif

TEST(FrameClock, DeltaIsTheTimeBetweenFramesCappedAtATenth) {
  struct Case {
    double gap;
    double delta;
  };
  for (const Case c : {Case{0.016, 0.016}, Case{0.1, 0.1}, Case{0.25, 0.1}, Case{3.0, 0.1}}) {
    game.lastFrameTime = scriptTime();
    scriptAdvance(c.gap);
    updateFrameTime(game, 0);
    EXPECT_NEAR(game.frameDelta, c.delta, 1e-12) << "gap " << c.gap;
    EXPECT_EQ(game.lastFrameTime, scriptTime());
  }
  const double last = game.lastFrameTime;
  scriptAdvance(0.5);
  updateFrameTime(game, -1);
  EXPECT_EQ(game.frameDelta, 0.1) << "paused: the delta stays";
  EXPECT_EQ(game.lastFrameTime, last);
}

}  // namespace
