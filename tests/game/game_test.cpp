/*
 * Checks that the creating and loading functions work on the record they are given and not on the
 * global game. Each case makes one kind of object in a fresh record, then compares list lengths
 * and collider counts with the expected additions, and the global's lists, colliders, ship and
 * stores with a snapshot taken before. The prototype case does its own checks and cleanup, so it
 * leaves nothing to count.
 */
#include "game/game.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>

#include "data/attack_words.h"
#include "data/class_registry.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "director/attack.h"
#include "map/level_map.h"
#include "objects/controller.h"
#include "objects/enemy.h"
#include "objects/option.h"
#include "objects/option_formation.h"
#include "objects/player.h"
#include "objects/weapon.h"
#include "runtime/collision.h"
#include "support/world.h"

namespace {

// Two nodes, straight down from (50, 50) to (50, 250). The same text serves as a path held by the
// test world and as the file Path/down.path.
const char kPath[] = "node\n\tx=50\n\ty=50\nnode\n\tx=50\n\ty=250\n";

// The field order matters: the cases fill it by position, so {1, 1, 2, 0} means one update, one
// draw, two release and no late update entries.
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

// What the record's stores and prototype tables hold.
struct Stores {
  int32_t sheets, effects, paths;
  // Compared by address, so equality shows that the global's tables still start at the same node,
  // not that their rows are unchanged.
  const CPrototypeNode *weapons, *enemies, *words;
  bool operator==(const Stores&) const = default;
};

// Lets a failed EXPECT_EQ print readable values.
std::ostream& operator<<(std::ostream& out, const Stores& s) {
  return out << s.sheets << " sheets, " << s.effects << " effects, " << s.paths << " paths, tables "
             << s.weapons << " " << s.enemies << " " << s.words;
}

Stores storesOf(const CGame& g) {
  return {g.screen.imageCount, g.sound.effectCount, g.paths.count,
          g.weaponPrototypes,  g.enemyPrototypes,   g.attackWordPrototypes};
}

// The prototype files as buildGame reads them, into g alone; what they load is checked against
// g's own stores, then released.
void loadPrototypes(CGame& g) {
  // Hidden, so that rows handed on through the global's registry would leave g's records empty.
  CClassEntry* const globalRegistry = std::exchange(game.classRegistry, nullptr);
  // The registry, path store and sound must be ready before the loaders run, because the rows name
  // classes of record, paths and effects.
  g.classRegistry = buildClassRegistry();
  pathStoreInit(g.paths);
  init(g.sound);
  EXPECT_EQ(loadWeaponPrototypes(g, g.weaponPrototypes, "weapons"), -1);
  EXPECT_EQ(loadEnemyPrototypes(g, g.enemyPrototypes, "enemies"), -1);
  // Loaded after the enemies, since the row "wave" refers to the enemy "grunt" by name.
  EXPECT_EQ(loadAttackWords(g, g.attackWordPrototypes, "words"), -1);

  const CWeapon* gun = findWeaponPrototype(g.weaponPrototypes, "gun");
  const CEnemy* grunt = findEnemyPrototype(g.enemyPrototypes, "grunt");
  const CAttackWord* wave = findAttackWord(g.attackWordPrototypes, "wave");
  EXPECT_TRUE(gun && grunt && wave);
  // The weapon's icon and the enemy's sheet, stored in loading order: gun_icon at index 0,
  // grunt_sheet at index 1.
  EXPECT_EQ(g.screen.imageCount, 2);
  EXPECT_EQ(g.sound.effectCount, 1);
  EXPECT_EQ(g.paths.count, 1);
  // A failed EXPECT does not stop the function, so this keeps the checks below from following null
  // pointers or reading absent entries. Returning early instead would skip the cleanup and leave
  // the global without its registry.
  if (gun && grunt && wave && g.screen.imageCount == 2 && g.sound.effectCount == 1 &&
      g.paths.count == 1) {
    EXPECT_EQ(gun->icon, g.screen.images[0].sheet);
    EXPECT_EQ(grunt->sheet, g.screen.images[1].sheet);
    EXPECT_EQ(gun->firingSound, g.sound.effects[0].wave);
    // Without this check two null pointers would pass as equal.
    EXPECT_NE(wave->path, nullptr);
    EXPECT_EQ(wave->path, g.paths.entries[0].firstNode);
  }

  // The prototypes hold pointers into the path, sheet and sound stores, so the tables go first and
  // the stores after them.
  clearPrototypeTable(g.attackWordPrototypes);
  clearPrototypeTable(g.enemyPrototypes);
  clearPrototypeTable(g.weaponPrototypes);
  pathStoreRelease(g.paths);
  releaseSheets(g.screen);
  g.screen.imageCount = 0;
  unloadAll(g.sound);
  freeClassRegistry(g.classRegistry);
  g.classRegistry = nullptr;
  game.classRegistry = globalRegistry;
}

// What is made for a record lands in that record: its lists, its colliders, its borrowed
// pointers; the global one is left as it was.
TEST(GameRecordTest, WhatIsMadeForASecondRecordLandsInIt) {
  TestWorld world;
  const CPathNode* path = world.path(kPath);
  world.dir().write("Data/weapons.txt",
                    "x\tname\ticon\tfiringsound\treloadtime\nx\tgun\tgun_icon\tgun_shot\t0.5\n");
  world.dir().write("Data/enemies.txt", "x\tname\tspritesheet\nx\tgrunt\tgrunt_sheet\n");
  world.dir().write("Data/words.txt",
                    "x\tname\tpathname\tenemyprototypename\nx\twave\tdown\tgrunt\n");
  world.dir().write("Path/down.path", kPath);
  world.writeSheet("gun_icon", 32, 16, 0x00FF00);
  world.writeSheet("grunt_sheet", 64, 32, 0xFF0000);
  world.writeEffect("gun_shot");
  // This prototype and the word below are shared by all cases and outlive every record that points
  // to them.
  CEnemy enemyPrototype;
  enemyPrototype.name = "grunt";
  enemyPrototype.armor = 5;
  CAttackWord word;
  word.numEnemies = 1;
  word.enemyPrototype = &enemyPrototype;
  word.path = path;

  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture; whatever they need comes in through
    // the parameters.
    void (*make)(CGame& g, const CEnemy* prototype, const CPathNode* path, const CAttackWord* word);
    Lengths added;
    int32_t collidersAdded;
  };
  // The controller case makes a ship first, so its counts include the ship's: {0, 1, 1, 0} for the
  // ship and {1, 0, 1, 0} for the controller give {1, 1, 2, 0}, and the one collider is the
  // ship's.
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
      {"prototypes", [](CGame& g, auto, auto, auto) { loadPrototypes(g); }, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The global is compared with its state before the case, so it need not be empty.
    const Lengths globalBefore = lengthsOf(game);
    const int32_t globalColliders = colliders(game);
    CPlayer* const globalShip = game.player;
    const Stores globalStores = storesOf(game);
    auto record = std::make_unique<CGame>();
    CGame& g = *record;
    // The collision groups must be set up before anything that adds a collider is made.
    groupsInit(g.collisionGroups);

    c.make(g, &enemyPrototype, path, &word);
    EXPECT_EQ(lengthsOf(g), c.added);
    EXPECT_EQ(colliders(g), c.collidersAdded);
    EXPECT_EQ(lengthsOf(game), globalBefore);
    EXPECT_EQ(colliders(game), globalColliders);
    EXPECT_EQ(game.player, globalShip);
    EXPECT_EQ(storesOf(game), globalStores);

    // The other lists let go of the objects before releaseAll disposes of them, so no list is left
    // pointing to a released object.
    listClear(g.updateList);
    listClear(g.drawList);
    kindClear(g.kindRegistry);
    listClear(g.lateUpdateList);
    releaseAll(g.releaseList);
    groupsRelease(g.collisionGroups);
  }
}

}  // namespace
