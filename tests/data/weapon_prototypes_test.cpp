#include "data/weapon_prototypes.h"

#include "data/data_fixture.h"
#include "objects/weapon.h"

namespace {

using WeaponPrototypesTest = DataFileTest;

TEST_F(WeaponPrototypesTest, ReadsKeysInAnyCaseAndValuesAsTheyStand) {
  dir.write("Data/weapons.txt",
            "x\tNAME\tReloadTime\tbullet\tcolour\n"
            "x\tGun\t 0.25\tenemy_iter0\tred\n"
            "x\tgun\t12abc\tplayer_iter0\tblue\n"
            "x\tGun\tabc\t\t\n"
            "X\tdropped\t1\t\t\n");
  ASSERT_EQ(loadWeaponPrototypes(game.weaponPrototypes, "weapons"), -1);
  EXPECT_EQ(tableSize(game.weaponPrototypes), 3u);

  const CWeapon* upper = findWeaponPrototype(game.weaponPrototypes, "Gun");
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->name, "Gun");
  EXPECT_EQ(upper->reloadTime, 0.25);
  EXPECT_EQ(upper->bulletName, "enemy_iter0");
  EXPECT_EQ(upper->firingSound, 0);
  EXPECT_EQ(upper->icon, nullptr);

  const CWeapon* lower = findWeaponPrototype(game.weaponPrototypes, "gun");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->reloadTime, 12.0);
  EXPECT_EQ(lower->bulletName, "player_iter0");

  // Duplicate names both stay; the lookup finds the first.
  EXPECT_EQ(game.weaponPrototypes->record, upper);
  EXPECT_EQ(game.weaponPrototypes->next->next->name, "Gun");
  for (const char* name : {"GUN", "Gun ", "dropped", ""}) {
    EXPECT_EQ(findWeaponPrototype(game.weaponPrototypes, name), nullptr) << name;
  }
}

TEST_F(WeaponPrototypesTest, AReloadHoldsEachRecordOnce) {
  dir.write("Data/weapons.txt", "x\tname\nx\ta\nx\tb\n");
  ASSERT_EQ(loadWeaponPrototypes(game.weaponPrototypes, "weapons"), -1);
  ASSERT_EQ(loadWeaponPrototypes(game.weaponPrototypes, "weapons"), -1);
  EXPECT_EQ(tableSize(game.weaponPrototypes), 2u);
  EXPECT_EQ(loadWeaponPrototypes(game.weaponPrototypes, "missing"), 0);
  EXPECT_EQ(game.weaponPrototypes, nullptr);
  EXPECT_EQ(findWeaponPrototype(game.weaponPrototypes, "a"), nullptr);
}

}  // namespace
