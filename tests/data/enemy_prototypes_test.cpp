/*
 * Loads enemy rows from a TAB-separated file into the game's table and looks the records up by
 * name, checking how text becomes numbers, sheets and weapon links. Loading stores only the
 * weapon's name; linkEnemyWeapons turns it into a pointer afterwards, so it needs both tables
 * loaded. The links point into the weapon table and have to be made again when that table changes.
 */
#include "data/enemy_prototypes.h"

#include "data/data_fixture.h"
#include "data/weapon_prototypes.h"
#include "objects/enemy.h"

namespace {

using EnemyPrototypesTest = DataFileTest;

TEST_F(EnemyPrototypesTest, FloorsIntegerFieldsAndKeepsDoubles) {
  dir.write("Data/enemies.txt",
            "x\tname\tarmor\tdamage\tweapon\twidth\theight\toffset_x\toffset_y\tspritesheet_x"
            "\tspritesheet_y\tmax_velocity\tacceleration\tpoints\n"
            "x\tBug\t-0.5\t 12\tGun\t10.9\t12abc\t-3.2\tabc\t2.7\t-2.5\t120.5\t-1e2\t1e12\n");
  ASSERT_EQ(loadEnemyPrototypes(game, game.enemyPrototypes, "enemies"), -1);
  const CEnemy* bug = findEnemyPrototype(game.enemyPrototypes, "Bug");
  ASSERT_NE(bug, nullptr);
  EXPECT_EQ(bug->name, "Bug");
  // Floor, not truncation: -0.5 becomes -1, where a cast would give 0.
  EXPECT_EQ(bug->armor, -1);
  EXPECT_EQ(bug->damage, 12);
  EXPECT_EQ(bug->weaponName, "Gun");
  EXPECT_EQ(bug->size, IntPair(10, 12));
  // -3.2 floors to -4, and "abc", which has no leading number, reads as 0.
  EXPECT_EQ(bug->drawOffset, IntPair(-4, 0));
  EXPECT_EQ(bug->frame, IntPair(2, -3));
  EXPECT_EQ(bug->maxVelocity, 120.5);
  EXPECT_EQ(bug->acceleration, -100.0);
  // 1e12 does not fit in 32 bits and is held at the largest value.
  EXPECT_EQ(bug->points, INT32_MAX);
  EXPECT_EQ(bug->sheet, nullptr);
  // The name Gun was read, but no link exists until linkEnemyWeapons runs.
  EXPECT_EQ(bug->weaponPrototype, nullptr);
  EXPECT_EQ(findEnemyPrototype(game.enemyPrototypes, "bug"), nullptr);
}

TEST_F(EnemyPrototypesTest, LoadsItsSheetWithCellsOf32Pixels) {
  writeBitmap("enemy_iter0", 128, 64);
  dir.write("Data/enemies.txt",
            "x\tname\tspritesheet\nx\tA\tenemy_iter0\nx\tB\tenemy_iter0\nx\tC\tnone\n");
  ASSERT_EQ(loadEnemyPrototypes(game, game.enemyPrototypes, "enemies"), -1);
  const CEnemy* a = findEnemyPrototype(game.enemyPrototypes, "A");
  const CEnemy* b = findEnemyPrototype(game.enemyPrototypes, "B");
  const CEnemy* c = findEnemyPrototype(game.enemyPrototypes, "C");
  ASSERT_TRUE(a && b && c);
  ASSERT_NE(a->sheet, nullptr);
  // A shift of 5 means cells of 1 << 5 = 32 pixels, so the 128 x 64 bitmap holds 4 x 2 of them.
  EXPECT_EQ(a->sheet->frameWidthShift, 5);
  EXPECT_EQ(a->sheet->frameHeightShift, 5);
  EXPECT_EQ(a->sheet->imageWidth, 128);
  // Rows that name the same sheet share one loaded copy.
  EXPECT_EQ(b->sheet, a->sheet);
  EXPECT_EQ(c->sheet, nullptr);
}

TEST_F(EnemyPrototypesTest, LinksEachEnemyToTheFirstWeaponOfItsWeaponName) {
  dir.write("Data/weapons.txt", "x\tname\tbullet\nx\tGun\tfirst\nx\tgun\tlower\nx\tGun\tsecond\n");
  dir.write("Data/enemies.txt",
            "x\tname\tweapon\nx\tA\tGun\nx\tB\tgun\nx\tC\tGUN\nx\tD\t\nx\tE\tGun \n");
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "weapons"), -1);
  ASSERT_EQ(loadEnemyPrototypes(game, game.enemyPrototypes, "enemies"), -1);
  EXPECT_EQ(linkEnemyWeapons(game.enemyPrototypes, game.weaponPrototypes), -1);

  const struct {
    const char* enemy;
    const char* bullet;  // of the linked weapon; null: no link
  } cases[] = {{"A", "first"}, {"B", "lower"}, {"C", nullptr}, {"D", nullptr}, {"E", nullptr}};
  // A takes the first of the two Gun rows. C differs in case, D is empty and E ends in a space,
  // and no weapon has such a name.
  for (const auto& c : cases) {
    const CEnemy* enemy = findEnemyPrototype(game.enemyPrototypes, c.enemy);
    ASSERT_NE(enemy, nullptr) << c.enemy;
    if (c.bullet) {
      ASSERT_NE(enemy->weaponPrototype, nullptr) << c.enemy;
      EXPECT_EQ(enemy->weaponPrototype->bulletName, c.bullet) << c.enemy;
    } else {
      EXPECT_EQ(enemy->weaponPrototype, nullptr) << c.enemy;
    }
  }
}

TEST_F(EnemyPrototypesTest, AnEmptyWeaponNameLinksOnlyToAWeaponWithoutAName) {
  // Without a name column the weapon keeps an empty name, and the enemy's weapon name is empty
  // too, so the two match.
  dir.write("Data/weapons.txt", "x\tbullet\nx\tnameless\n");
  dir.write("Data/enemies.txt", "x\tname\nx\tA\n");
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "weapons"), -1);
  ASSERT_EQ(loadEnemyPrototypes(game, game.enemyPrototypes, "enemies"), -1);
  linkEnemyWeapons(game.enemyPrototypes, game.weaponPrototypes);
  const CEnemy* enemy = findEnemyPrototype(game.enemyPrototypes, "A");
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(enemy->weaponPrototype, nullptr);
  EXPECT_EQ(enemy->weaponPrototype->bulletName, "nameless");

  // With no weapons at all, every link is null.
  clearPrototypeTable(game.weaponPrototypes);
  // Clearing the table destroyed the linked weapon, so this call must overwrite the old pointer.
  // The enemy lives in the other table and stays valid.
  linkEnemyWeapons(game.enemyPrototypes, game.weaponPrototypes);
  EXPECT_EQ(enemy->weaponPrototype, nullptr);
}

}  // namespace
