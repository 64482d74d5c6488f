#include "game/game.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/attack_words.h"
#include "director/attack.h"
#include "map/level_map.h"
#include "objects/controller.h"
#include "objects/enemy.h"
#include "objects/option.h"
#include "objects/option_formation.h"
#include "objects/player.h"
#include "runtime/collision.h"
#include "support/world.h"

namespace {

const char kPath[] = "node\n\tx=50\n\ty=50\nnode\n\tx=50\n\ty=250\n";

struct Lengths {
  int32_t update, draw, release, late;
  bool operator==(const Lengths&) const = default;
};

Lengths lengthsOf(const CGame& g) {
  return {listLength(g.updateList), listLength(g.drawList), listLength(g.releaseList),
          listLength(g.lateUpdateList)};
}

int32_t colliders(const CGame& g) {
  int32_t n = 0;
  for (int32_t group = 0; group < kGroupCount; ++group) n += g.collisionGroups.count[group];
  return n;
}

// What is made for a record lands in that record: its lists, its colliders, its borrowed
// pointers; the global one is left as it was.
TEST(GameRecordTest, WhatIsMadeForASecondRecordLandsInIt) {
  TestWorld world;
  const CPathNode* path = world.path(kPath);
  CEnemy enemyPrototype;
  enemyPrototype.name = "grunt";
  enemyPrototype.armor = 5;
  CAttackWord word;
  word.numEnemies = 1;
  word.enemyPrototype = &enemyPrototype;
  word.path = path;

  struct Case {
    const char* what;
    void (*make)(CGame& g, const CEnemy* prototype, const CPathNode* path, const CAttackWord* word);
    Lengths added;
    int32_t collidersAdded;
  };
  const Case cases[] = {
      {"ship",
       [](CGame& g, auto, auto, auto) { EXPECT_EQ(createPlayer(g), g.player); },
       {0, 1, 1, 0},
       1},
      {"controller",
       [](CGame& g, auto, auto, auto) {
         CPlayer* ship = createPlayer(g);
         CController* controller = createController(g, "keyboard");
         EXPECT_EQ(g.controller, controller);
         EXPECT_EQ(controller->ship, ship);
       },
       {1, 1, 2, 0},
       1},
      {"option",
       [](CGame& g, auto, auto, auto) { createOption(g, "iter2", Vec2(20, 16)); },
       {0, 1, 1, 0},
       1},
      {"formation",
       [](CGame& g, auto, auto, auto) {
         EXPECT_EQ(createOptionFormation(g, "circle_iter2"), g.optionFormation);
       },
       {1, 0, 1, 0},
       0},
      {"enemy",
       [](CGame& g, const CEnemy* prototype, const CPathNode* path, auto) {
         EXPECT_NE(createEnemy(g, prototype, path, Vec2()), nullptr);
       },
       {1, 1, 1, 0},
       1},
      {"attack",
       [](CGame& g, auto, auto, const CAttackWord* word) {
         EXPECT_NE(startAttack(g, word), nullptr);
       },
       {1, 0, 1, 0},
       0},
      {"generated map",
       [](CGame& g, auto, auto, auto) { EXPECT_NE(makeLevelMap(g, "iter0"), nullptr); },
       {1, 1, 1, 0},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Lengths globalBefore = lengthsOf(game);
    const int32_t globalColliders = colliders(game);
    CPlayer* const globalShip = game.player;
    auto record = std::make_unique<CGame>();
    CGame& g = *record;
    groupsInit(g.collisionGroups);

    c.make(g, &enemyPrototype, path, &word);
    EXPECT_EQ(lengthsOf(g), c.added);
    EXPECT_EQ(colliders(g), c.collidersAdded);
    EXPECT_EQ(lengthsOf(game), globalBefore);
    EXPECT_EQ(colliders(game), globalColliders);
    EXPECT_EQ(game.player, globalShip);

    listClear(g.updateList);
    listClear(g.drawList);
    kindClear(g.kindRegistry);
    listClear(g.lateUpdateList);
    releaseAll(g.releaseList);
    groupsRelease(g.collisionGroups);
  }
}

}  // namespace
