#pragma once
// Data-file tests run in a fixture folder, with the game's class registry and path store set up
// as a game build sets them up, and the three tables emptied afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/bmp_writer.h"
#include "data/class_registry.h"
#include "game/game.h"
#include "support/temp_dir.h"

class DataFileTest : public testing::Test {
 protected:
  void SetUp() override {
    game.classRegistry = buildClassRegistry();
    pathStoreInit(game.paths);
  }
  void TearDown() override {
    clearPrototypeTable(game.attackWordPrototypes);
    clearPrototypeTable(game.enemyPrototypes);
    clearPrototypeTable(game.weaponPrototypes);
    pathStoreRelease(game.paths);
    closeScreen(game.screen);
    shutdown(game.sound);
    freeClassRegistry(game.classRegistry);
    game.classRegistry = nullptr;
  }

  static size_t tableSize(const CPrototypeNode* table) {
    size_t size = 0;
    for (; table; table = table->next) ++size;
    return size;
  }

  // A plain 24-bit bitmap of one colour, as "Graphics/" + name + ".bmp".
  void writeBitmap(const std::string& name, int32_t width, int32_t height) const {
    const std::vector<unsigned char> bmp =
        makeBmp(width, height, 24, [](int32_t, int32_t) { return 0x404040u; });
    dir.write("Graphics/" + name + ".bmp", std::string(bmp.begin(), bmp.end()));
  }

  TempDir dir;
};
