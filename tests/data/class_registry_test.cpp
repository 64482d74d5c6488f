/*
 * Checks the linked list that maps class tags to field setters, and applyRow, which uses it to
 * write a row of text fields into a record. The fixture builds the list into the shared game
 * object before a test and frees it afterwards. Success is reported as -1 and failure as 0.
 */
#include "data/class_registry.h"

#include <gtest/gtest.h>

#include "data/attack_words.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "objects/weapon.h"

namespace {

class ClassRegistryTest : public testing::Test {
 protected:
  void SetUp() override { game.classRegistry = buildClassRegistry(); }
  void TearDown() override {
    freeClassRegistry(game.classRegistry);
    // Otherwise the pointer would still lead to the freed list.
    game.classRegistry = nullptr;
  }
};

TEST_F(ClassRegistryTest, HoldsTheThreeClassesInOrder) {
  const struct {
    const char* tag;
    FieldSetter setter;
  } expected[] = {
      {"CENEMY", enemyFieldSetter},
      {"CWEAPON", weaponFieldSetter},
      {"CDIRECTORATTACKWORD", attackWordFieldSetter},
  };
  const CClassEntry* entry = game.classRegistry;
  for (const auto& e : expected) {
    ASSERT_NE(entry, nullptr) << e.tag;
    EXPECT_EQ(entry->name, e.tag);
    EXPECT_EQ(entry->setter, e.setter) << e.tag;
    entry = entry->next;
  }
  EXPECT_EQ(entry, nullptr);
}

TEST_F(ClassRegistryTest, HasClassIsExactAndFindSetterIgnoresCase) {
  const struct {
    const char* tag;
    // A lower-case tag finds a setter but does not count as a class, so the two lookups can
    // disagree.
    int32_t has;
    FieldSetter setter;
  } cases[] = {
      {"CWEAPON", -1, weaponFieldSetter},
      {"cweapon", 0, weaponFieldSetter},
      {"CWeapon", 0, weaponFieldSetter},
      {"CDIRECTORATTACKWORD", -1, attackWordFieldSetter},
      {"CWEAPON ", 0, nullptr},
      {"CPLAYER", 0, nullptr},
      {"", 0, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hasClass(game.classRegistry, c.tag), c.has) << c.tag;
    EXPECT_EQ(findSetter(game.classRegistry, c.tag), c.setter) << c.tag;
  }
  EXPECT_EQ(hasClass(nullptr, "CWEAPON"), 0);
  EXPECT_EQ(findSetter(nullptr, "CWEAPON"), nullptr);
}

TEST_F(ClassRegistryTest, ApplyRowHandsEveryColumnToTheSetterInOrder) {
  CWeapon weapon;
  const CFieldList header = splitFields("x\tName\treloadTime\tNAME\tunknown\tBULLET", "\t");
  const CFieldList row = splitFields("x\tfirst\t0.25\t Gun \t7\tenemy_iter0", "\t");
  // Name stores "first", then NAME overwrites it with " Gun "; the keys x and unknown do not make
  // the call fail.
  EXPECT_EQ(applyRow(game, &weapon, header, row, "CWEAPON"), -1);
  // The later of two columns with one key is the one that stays, spaces and case kept.
  EXPECT_EQ(weapon.name, " Gun ");
  EXPECT_EQ(weapon.reloadTime, 0.25);
  EXPECT_EQ(weapon.bulletName, "enemy_iter0");
}

TEST_F(ClassRegistryTest, ApplyRowTouchesNothingWhenCountsDifferOrTheTagIsNotExact) {
  const struct {
    const char* header;
    const char* row;
    const char* tag;
    // 2 fields against 3 give 0. A tag that matches no entry exactly still gives -1, so -1 does
    // not prove that a setter ran.
    int32_t result;
  } cases[] = {
      {"x\tname", "x\tGun\t", "CWEAPON", 0},
      {"x\tname\t", "x\tGun", "CWEAPON", 0},
      {"x\tname", "x\tGun", "cweapon", -1},
      {"x\tname", "x\tGun", "CNOTHING", -1},
  };
  for (const auto& c : cases) {
    CWeapon weapon;
    EXPECT_EQ(applyRow(game, &weapon, splitFields(c.header, "\t"), splitFields(c.row, "\t"), c.tag),
              c.result)
        << c.tag;
    EXPECT_EQ(weapon.name, "") << c.tag;
  }
}

TEST(LowerCase, LowersAsciiLettersOnly) {
  // @ and [ sit just outside A to Z, and ` and { just outside a to z, so a range that is off by
  // one shows here.
  EXPECT_EQ(lowerCase("Max_VELOCITY 1Z@[`{"), "max_velocity 1z@[`{");
  EXPECT_EQ(lowerCase("\xC3\x84\xC3\xA4"), "\xC3\x84\xC3\xA4");
  // The length is needed, since a plain C string would end at the NUL.
  EXPECT_EQ(lowerCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

}  // namespace
