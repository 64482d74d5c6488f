// The shipped game with mods over it: a mod's file wins, a later mod over an earlier one, and
// everything the mods do not hold still loads from the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/content_mods.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "game/run_loop.h"
#include "objects/enemy.h"
#include "objects/weapon.h"
#include "paths/path_store.h"
#include "support/temp_dir.h"

namespace {

// The shipped weapon table with the player's reload time changed: a mod of one changed line.
std::string weaponsWithReload(const std::string& reload) {
  std::ifstream in(std::filesystem::path(MARUK_SOURCE_DIR) / "assets/Data/prototypes_weapon.txt",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string table = text.str();
  const std::string line = "x\tplayer_iter0\tbullet_iter0\tlaser1_iter1\t0.1\t";
  const size_t at = table.find(line);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) table.replace(at + line.size() - 4, 3, reload);
  return table;
}

double playerReload(const std::vector<std::string>& mods) {
  setContentMods(mods);
  beginCycle(game);
  const CWeapon* weapon = findWeaponPrototype(game.weaponPrototypes, "player_iter0");
  const double reload = weapon ? weapon->reloadTime : -1.0;
  // The rest is the game's own: enemies with their sheets, and the paths they fly.
  const CEnemy* enemy = findEnemyPrototype(game.enemyPrototypes, "iter0");
  EXPECT_NE(enemy, nullptr);
  if (enemy) {
    EXPECT_NE(enemy->sheet, nullptr);
  }
  EXPECT_NE(getPath(game.paths, "path25"), nullptr);
  releaseGame(game);
  setContentMods({});
  return reload;
}

TEST(ModContent, AModsFileWinsInOrderAndTheRestLoadsFromTheGame) {
  TempDir dir;
  dir.write("slow/Data/prototypes_weapon.txt", weaponsWithReload("0.25"));
  dir.write("fast/Data/prototypes_weapon.txt", weaponsWithReload("0.05"));
  dir.write("empty/Data/unused.txt", "");
  const std::string root = dir.path().string();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(MARUK_SOURCE_DIR) / "assets");

  struct Case {
    std::vector<std::string> mods;
    double reload;
  };
  const std::vector<Case> cases = {
      {{}, 0.1},
      {{root + "/empty"}, 0.1},
      {{root + "/slow"}, 0.25},
      {{root + "/slow", root + "/fast"}, 0.05},
      {{root + "/fast", root + "/slow"}, 0.25},
      {{root + "/fast", root + "/empty"}, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mods.size());
    EXPECT_DOUBLE_EQ(playerReload(c.mods), c.reload);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
