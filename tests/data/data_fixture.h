#pragma once
// Data-file tests run in a fixture folder, with the game's class registry and path store set up
// as a game build sets them up, and the three tables emptied afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixels = stride * static_cast<uint32_t>(height);
    std::string b = "BM";
    auto put = [&b](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(54 + pixels, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    b.append(pixels, '\x40');
    dir.write("Graphics/" + name + ".bmp", b);
  }

  TempDir dir;
};
