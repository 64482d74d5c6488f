#pragma once
// Data-file tests run in a fixture folder, with the game's class registry and path store set up
// as a game build sets them up, and the three tables emptied afterwards.

#include <gtest/gtest.h>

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
    freeClassRegistry(game.classRegistry);
    game.classRegistry = nullptr;
  }

  static size_t tableSize(const CPrototypeNode* table) {
    size_t size = 0;
    for (; table; table = table->next) ++size;
    return size;
  }

  TempDir dir;
};
