// Mods reloaded as they are saved, and play started into the level (--at): the real run loop on
// the scripted platform, its clock advanced by the game's own sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/bmp_writer.h"
#include "base/content_mods.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "game/machines.h"
#include "game/run_loop.h"
#include "map/map.h"
#include "objects/enemy.h"
#include "objects/player.h"
#include "objects/weapon.h"
#include "platform/script/script.h"
#include "runtime/key_edges.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kEnter = 28;
constexpr double kScrollSpeed = 60.0;  // the map's pixels per second

std::string bytesOf(const std::vector<unsigned char>& v) {
  return std::string(v.begin(), v.end());
}

std::string weapons(const char* playerReload) {
  return std::string("x\tname\ticon\tfiringsound\treloadtime\tbullet\n") +
         "x\tplayer_iter0\tbullet_iter0\t\t" + playerReload + "\tplayer_iter0\n" +
         "x\toption_iter2\tbullet_iter0\t\t0.25\toption_iter2\n" +
         "x\tgun\tbullet_iter0\t\t1.0\tenemy_iter0\n";
}

// 400 rows: 6,160 pixels of scroll, more than a minute of level.
std::string mapFile(const char* width) {
  return std::string("map.tileset:\n ground_iter0\nmap.width:\n ") + width +
         "\nmap.height:\n 400\nmap.terrain:\n 0\nai.difficulty:\n easy\nai.boss:\n none\n"
         "ai.enemies:\n none\nai.words:\n wave\n";
}

// A small complete game: sheets of the transparent colour, the demo's enemy on two long
// straight paths, one attack word of two enemies, a tall map.
void writeGame(const TempDir& dir, const std::string& at) {
  for (const char* name : {"menu_iter2", "boss_iter0", "enemy_iter0", "player_iter0",
                           "ebullet_iter0", "bullet_iter0", "option_iter2", "ground_iter0"}) {
    dir.write(at + "Graphics/" + name + ".bmp",
              bytesOf(makeBmp(32, 32, 24, [](int32_t, int32_t) { return 0xFF00FF; })));
  }
  dir.write(at + "Data/prototypes_weapon.txt", weapons("0.1"));
  dir.write(at + "Data/prototypes_enemy.txt",
            "x\tname\tarmor\tweapon\twidth\theight\tmax_velocity\tacceleration\tpoints\n"
            "x\titer0\t3\tgun\t20\t20\t40\t200\t10\n");
  dir.write(at + "Data/prototypes_attack_word.txt",
            "x\tname\tnumenemies\tspawndelay\tenemyprototypename\tpathname\n"
            "x\twave\t2\t0.5\titer0\tpath25\n");
  const std::string longPath = "node\n\tx=40\n\ty=-40\nnode\n\tx=40\n\ty=4000\n";
  dir.write(at + "Path/path25.path", longPath);
  dir.write(at + "Path/path27.path", longPath);
  dir.write(at + "test_map_save_iter3_1.txt", mapFile("11"));
}

// What a frame showed of the play.
struct Seen {
  bool playing = false;
  double time = 0.0;  // the platform's clock
  double playTime = 0.0;
  double scroll = -1.0;  // -1: no map
  double playerReload = -1.0;
  Vec2 ship;
  int32_t enemies = 0;
  double enemyY = 0.0;  // their mean height
  double attackTimer = 0.0;
  int32_t score = 0;
};

Seen look() {
  Seen s;
  s.playing = game.gameState == kGamePlay && game.gameEntered == -1;
  s.time = scriptTime();
  if (!s.playing) return s;
  s.playTime = game.playTime;
  if (game.levelMap) s.scroll = game.levelMap->scroll;
  if (const CWeapon* w = findWeaponPrototype(game.weaponPrototypes, "player_iter0")) {
    s.playerReload = w->reloadTime;
  }
  if (game.player) s.ship = game.player->pos;
  kindVisit(
      game.kindRegistry, kKindEnemy,
      [](void* enemy, void* user) {
        auto& seen = *static_cast<Seen*>(user);
        ++seen.enemies;
        seen.enemyY += static_cast<CEnemy*>(enemy)->pos.y;
      },
      &s);
  if (s.enemies > 0) s.enemyY /= s.enemies;
  s.attackTimer = game.director.attackTimer;
  s.score = game.score;
  return s;
}

// A save as an editor makes it: new bytes, and a time of change that differs from the last.
void save(const TempDir& dir, const std::string& name, const std::string& bytes) {
  static int32_t saves = 0;
  dir.write(name, bytes);
  fs::last_write_time(dir.path() / name,
                      fs::file_time_type::clock::now() + std::chrono::seconds(++saves));
}

class ModReload : public testing::Test {
 protected:
  void SetUp() override {
    writeGame(dir, "game/");
    fs::current_path(dir.path() / "game");
    std::fill(std::begin(keyLatch), std::end(keyLatch), 0);
    game.playFrom = game.resumeAt = -1.0;
    game.director.attackTimer = game.playOpenTimer = 0.0;
    game.score = 0;
  }
  void TearDown() override {
    setContentMods({});
    game.playFrom = game.resumeAt = -1.0;
  }

  // The run loop, until `step` (given each frame as it is shown) asks to quit or 20,000 frames
  // have been shown. Enter is pressed once the menu is up, so play starts from it.
  void run(const std::function<bool(const Seen&)>& step) {
    bool pressed = false;
    scriptOnPresent([&](int64_t frame) {
      scriptSetKey(kEnter, false);
      if (!pressed && game.menuState == kMenuTitle && game.menuEntered == -1) {
        scriptSetKey(kEnter, true);
        pressed = true;
      }
      if (!step(look()) || frame > 20000) scriptRequestClose();
    });
    EXPECT_EQ(runGame(), -1);
    scriptOnPresent(nullptr);
  }

  TempDir dir;
};

TEST_F(ModReload, ASaveWhilePlayingReloadsTheModAndPlayGoesOnAtTheSamePoint) {
  dir.write("mod/Data/prototypes_weapon.txt", weapons("0.2"));
  setContentMods({(dir.path() / "mod").string()});
  Seen before, after;
  double savedAt = -1.0;
  int64_t framesAfter = 0;
  run([&](const Seen& s) {
    if (savedAt < 0.0 && s.playing) {
      EXPECT_DOUBLE_EQ(s.playerReload, 0.2) << "the mod's weapons from the start";
      if (s.playTime >= 5.0) {
        save(dir, "mod/Data/prototypes_weapon.txt", weapons("0.3"));
        savedAt = s.time;
      }
    }
    if (savedAt >= 0.0 && s.playing) {
      if (s.playerReload == 0.2) before = s;  // the last frame of the old cycle
      if (s.playerReload == 0.3 && ++framesAfter == 1) after = s;
    }
    return framesAfter < 30;
  });
  ASSERT_GE(savedAt, 0.0);
  ASSERT_EQ(framesAfter, 30) << "no reload";
  EXPECT_EQ(scriptWindowOpenCount(), 2) << "rebuilt as Ctrl+F4 rebuilds";
  EXPECT_LT(after.time - savedAt, 1.0);
  // The reload comes back in play where it was: the level's time, its map, the ship at the start.
  EXPECT_DOUBLE_EQ(after.playTime, before.playTime);
  EXPECT_NEAR(after.scroll, kScrollSpeed * after.playTime, 1.0);
  EXPECT_NEAR(after.scroll, before.scroll, kScrollSpeed * 0.1);
  EXPECT_EQ(after.ship.x, 83);
  EXPECT_EQ(after.ship.y, 216);
  EXPECT_EQ(after.enemies, before.enemies);
}

TEST_F(ModReload, ABrokenSaveKeepsTheGameRunningAndTheNextGoodOneRecovers) {
  dir.write("mod/test_map_save_iter3_1.txt", mapFile("11"));
  setContentMods({(dir.path() / "mod").string()});
  const std::string complaint = "test_map_save_iter3_1.txt: a map of 0 x 400 cells has no cells";
  int32_t phase = 0;  // 0 playing, 1 broken saved, 2 good saved
  double brokenFrom = 0.0;
  Seen broken, recovered;
  run([&](const Seen& s) {
    if (!s.playing) return true;
    if (phase == 0 && s.playTime >= 3.0) {
      save(dir, "mod/test_map_save_iter3_1.txt", mapFile("0"));
      phase = 1;
    } else if (phase == 1 && s.scroll < 0.0) {
      if (brokenFrom == 0.0) brokenFrom = s.playTime;
      broken = s;
      if (s.playTime >= brokenFrom + 2.0) {
        save(dir, "mod/test_map_save_iter3_1.txt", mapFile("11"));
        phase = 2;
      }
    } else if (phase == 2 && s.scroll >= 0.0) {
      recovered = s;
      return false;
    }
    return true;
  });
  ASSERT_EQ(phase, 2) << "the broken save was not reloaded";
  ASSERT_TRUE(recovered.playing) << "the good save was not reloaded";
  const std::vector<std::string>& lines = scriptLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), complaint), 1);
  // Play went on without a map, its clock running, and came back where it had got to.
  EXPECT_GE(broken.playTime, brokenFrom + 2.0);
  EXPECT_NEAR(recovered.playTime, broken.playTime, 0.3);
  EXPECT_NEAR(recovered.scroll, kScrollSpeed * recovered.playTime, 1.0);
  EXPECT_EQ(scriptWindowOpenCount(), 3);
}

TEST_F(ModReload, ASaveInTheMenuRestartsOnTheMenuAndNoModsNoWatch) {
  dir.write("mod/Data/prototypes_weapon.txt", weapons("0.2"));
  // No mod: a change of the game's own files is not watched.
  int64_t frames = 0;
  run([&](const Seen&) {
    if (++frames == 20) save(dir, "game/Data/prototypes_weapon.txt", weapons("0.4"));
    return frames < 200;
  });
  EXPECT_EQ(scriptWindowOpenCount(), 1);

  scriptReset();
  setContentMods({(dir.path() / "mod").string()});
  frames = 0;
  bool backOnMenu = false;
  scriptOnPresent([&](int64_t) {
    if (++frames == 20) save(dir, "mod/Data/prototypes_weapon.txt", weapons("0.3"));
    const CWeapon* w = findWeaponPrototype(game.weaponPrototypes, "player_iter0");
    if (w && w->reloadTime == 0.3 && game.menuState == kMenuTitle && game.menuEntered == -1 &&
        game.gameState == kGameDemo) {
      backOnMenu = true;
    }
    if (backOnMenu || frames > 2000) scriptRequestClose();
  });
  EXPECT_EQ(runGame(), -1);
  scriptOnPresent(nullptr);
  EXPECT_TRUE(backOnMenu);
  EXPECT_EQ(scriptWindowOpenCount(), 2);
}

// --at 30 against 30 seconds played from the start: the same map, director and waves.
TEST_F(ModReload, AtStartsPlayThatFarIntoTheLevelAsIfPlayedThere) {
  game.playFrom = game.resumeAt = 30.0;
  Seen skipped;
  run([&](const Seen& s) {
    if (s.playing) skipped = s;
    return !s.playing;
  });
  ASSERT_TRUE(skipped.playing) << "--at did not start play";

  scriptReset();
  game.playFrom = -1.0;
  game.director.attackTimer = 0.0;
  Seen played;
  run([&](const Seen& s) {
    if (s.playing) played = s;
    return !(s.playing && s.playTime >= 30.0);
  });
  ASSERT_TRUE(played.playing);

  EXPECT_DOUBLE_EQ(skipped.playTime, 30.0);
  EXPECT_DOUBLE_EQ(skipped.scroll, kScrollSpeed * 30.0);
  EXPECT_NEAR(played.scroll, kScrollSpeed * played.playTime, 1e-6);
  EXPECT_EQ(skipped.ship.x, 83);
  EXPECT_EQ(skipped.ship.y, 216);
  EXPECT_EQ(skipped.score, 0) << "nothing is shot while the seconds are skipped";
  // Eight waves of two by then, flown as far; each wave starts on a frame, a frame late at most.
  EXPECT_EQ(skipped.enemies, 16);
  EXPECT_EQ(skipped.enemies, played.enemies);
  EXPECT_NEAR(skipped.enemyY, played.enemyY, 1.0);
  EXPECT_NEAR(skipped.attackTimer, played.attackTimer + (played.playTime - 30.0), 8 * 0.0125);
}

}  // namespace
