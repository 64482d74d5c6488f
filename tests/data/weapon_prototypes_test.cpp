/*
 * Loads weapon rows through the real registry and setter and checks what they leave in the
 * records, the image store and the sound manager. A row can load an icon sheet and a firing sound
 * as it is applied, so the tests also count loaded images and effects and read the script lines
 * that report failed loads. Sound tests must initialise the sound manager before loading the
 * table, because the handles are fetched during the load.
 */
#include "data/weapon_prototypes.h"

#include "data/data_fixture.h"
#include "objects/weapon.h"
#include "platform/script/script.h"
#include "sound/sound_test_files.h"

namespace {

using WeaponPrototypesTest = DataFileTest;

TEST_F(WeaponPrototypesTest, ReadsKeysInAnyCaseAndValuesAsTheyStand) {
  // The header mixes cases and has a colour column that the weapon does not use. Four rows follow:
  // two share the name Gun, one differs from it in case, and the last is switched off by its
  // capital X.
  dir.write("Data/weapons.txt",
            "x\tNAME\tReloadTime\tbullet\tcolour\n"
            "x\tGun\t 0.25\tenemy_iter0\tred\n"
            "x\tgun\t12abc\tplayer_iter0\tblue\n"
            "x\tGun\tabc\t\t\n"
            "X\tdropped\t1\t\t\n");
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "weapons"), -1);
  EXPECT_EQ(tableSize(game.weaponPrototypes), 3u);

  const CWeapon* upper = findWeaponPrototype(game.weaponPrototypes, "Gun");
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->name, "Gun");
  // The space in front of the number is skipped; 0.25 is exact in binary, so comparing for
  // equality is sound.
  EXPECT_EQ(upper->reloadTime, 0.25);
  EXPECT_EQ(upper->bulletName, "enemy_iter0");
  // The file has no firingsound or icon column, so both fields keep their defaults.
  EXPECT_EQ(upper->firingSound, 0);
  EXPECT_EQ(upper->icon, nullptr);

  const CWeapon* lower = findWeaponPrototype(game.weaponPrototypes, "gun");
  ASSERT_NE(lower, nullptr);
  // "12abc" reads as its leading number, 12.
  EXPECT_EQ(lower->reloadTime, 12.0);
  EXPECT_EQ(lower->bulletName, "player_iter0");

  // Duplicate names both stay; the lookup finds the first.
  EXPECT_EQ(game.weaponPrototypes->record, upper);
  EXPECT_EQ(game.weaponPrototypes->next->next->name, "Gun");
  // Names must match in case and in length. "dropped" belongs to the row that is off, and no row
  // has an empty name.
  for (const char* name : {"GUN", "Gun ", "dropped", ""}) {
    EXPECT_EQ(findWeaponPrototype(game.weaponPrototypes, name), nullptr) << name;
  }
}

TEST_F(WeaponPrototypesTest, ReadsTheWeaponFileOfTheExample) {
  init(game.sound);
  // Without room for an effect the handle checks further down would fail for a reason that has
  // nothing to do with the table.
  ASSERT_GT(game.sound.effectCapacity, 0);
  const std::vector<uint8_t> wav = wavConstant(100, 100, 10);
  dir.write("Sound/laser1_iter1.wav", std::string(wav.begin(), wav.end()));
  writeBitmap("bullet_iter0", 64, 64);
  // option_iter2 appears twice, but the row with 0.25 is switched off by "-", so the lookup must
  // give 0.2.
  dir.write("Data/prototypes_weapon.txt",
            "x\tname\ticon\tfiringsound\treloadtime\tbullet\n"
            "x\tplayer_iter0\tbullet_iter0\tlaser1_iter1\t0.1\tplayer_iter0\n"
            "-\toption_iter2\tbullet_iter0\t\t0.25\toption_iter2\n"
            "x\toption_iter2\tbullet_iter0\t\t0.2\toption_iter2\n");
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "prototypes_weapon"), -1);
  ASSERT_EQ(tableSize(game.weaponPrototypes), 2u);

  const CWeapon* player = findWeaponPrototype(game.weaponPrototypes, "player_iter0");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->reloadTime, 0.1);
  EXPECT_EQ(player->bulletName, "player_iter0");
  ASSERT_NE(player->icon, nullptr);
  // A shift of 4 means frames of 16 pixels, so the 64 x 64 bitmap holds 4 x 4 of them.
  EXPECT_EQ(player->icon->frameWidthShift, 4);
  EXPECT_EQ(player->icon->frameHeightShift, 4);
  // Asking the store again with the same name and shifts returns the sheet it already holds, so
  // equal pointers prove that the icon came from there.
  EXPECT_EQ(player->icon, loadSheet(game.screen, "bullet_iter0", 4, 4));
  EXPECT_GE(player->firingSound, 0);
  // 0 is also the field's default, so a handle of 0 or more alone would not show that the sound
  // was loaded; comparing it with the manager's own handle does.
  EXPECT_EQ(player->firingSound, loadEffect(game.sound, "laser1_iter1"));

  const CWeapon* option = findWeaponPrototype(game.weaponPrototypes, "option_iter2");
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(game.weaponPrototypes->next->record, option);
  EXPECT_EQ(option->reloadTime, 0.2);
  EXPECT_EQ(option->bulletName, "option_iter2");
  EXPECT_EQ(option->icon, player->icon);
  EXPECT_EQ(option->firingSound, 0);  // the empty cell loads nothing
  // Two rows and one direct call asked for the same bitmap, and it was loaded once.
  EXPECT_EQ(game.screen.imageCount, 1);
  EXPECT_EQ(game.sound.effectCount, 1);
  EXPECT_TRUE(scriptLines().empty());
}

TEST_F(WeaponPrototypesTest, OnlyAFiringSoundThatIsNamedIsLoaded) {
  init(game.sound);
  const std::vector<uint8_t> wav = wavConstant(100, 100, 10);
  dir.write("Sound/zap.wav", std::string(wav.begin(), wav.end()));
  dir.write("Data/weapons.txt",
            "x\tname\tfiringsound\n"
            "x\tquiet\t\n"
            "x\tzap\tzap\n"
            "x\tagain\tzap\n"
            "x\tlost\tnone\n"
            "x\tspaced\t \n");
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "weapons"), -1);
  // Asking for the loaded effect again gives its handle without adding a second one, as the count
  // of 1 at the end confirms.
  const int32_t zap = loadEffect(game.sound, "zap");
  ASSERT_GE(zap, 0);
  // The empty cell keeps the default; a name the sound folder lacks gives the sound manager's
  // failure handle, and so does a lone space, which is a name too.
  const struct {
    const char* weapon;
    int32_t firingSound;
  } cases[] = {{"quiet", 0}, {"zap", zap}, {"again", zap}, {"lost", -1}, {"spaced", -1}};
  for (const auto& c : cases) {
    const CWeapon* weapon = findWeaponPrototype(game.weaponPrototypes, c.weapon);
    ASSERT_NE(weapon, nullptr) << c.weapon;
    EXPECT_EQ(weapon->firingSound, c.firingSound) << c.weapon;
  }
  // The two failed names take no place among the effects.
  EXPECT_EQ(game.sound.effectCount, 1);
  // The failures are reported in row order, and the quiet row adds no line.
  EXPECT_EQ(scriptLines(), (std::vector<std::string>{"couldn't load sound file:Sound/none.wav",
                                                     "couldn't load sound file:Sound/ .wav"}));
}

TEST_F(WeaponPrototypesTest, ARowThatIsNotAppliedLoadsNothing) {
  // The header has three fields: "short" has two, "long" has four because of its last TAB, and
  // "off" is not switched on. Only "kept" fits.
  dir.write("Data/weapons.txt",
            "x\tname\ticon\n"
            "x\tshort\n"
            "x\tlong\tmissing_a\t\n"
            "-\toff\tmissing_b\n"
            "x\tkept\tmissing_c\n");
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "weapons"), -1);
  EXPECT_EQ(tableSize(game.weaponPrototypes), 1u);
  // Only the applied row asked the image store for its sheet, and was told it is missing.
  ASSERT_EQ(scriptLines().size(), 1u);
  // The size was asserted just before, so reading the first line is valid.
  EXPECT_NE(scriptLines()[0].find("missing_c"), std::string::npos);
  const CWeapon* kept = findWeaponPrototype(game.weaponPrototypes, "kept");
  ASSERT_NE(kept, nullptr);
  // A missing icon does not cost the row its place in the table; the weapon stays, without a
  // sheet.
  EXPECT_EQ(kept->icon, nullptr);
}

TEST_F(WeaponPrototypesTest, AReloadHoldsEachRecordOnce) {
  dir.write("Data/weapons.txt", "x\tname\nx\ta\nx\tb\n");
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "weapons"), -1);
  ASSERT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "weapons"), -1);
  EXPECT_EQ(tableSize(game.weaponPrototypes), 2u);
  // A missing file returns 0 and leaves no weapons from the load before.
  EXPECT_EQ(loadWeaponPrototypes(game, game.weaponPrototypes, "missing"), 0);
  EXPECT_EQ(game.weaponPrototypes, nullptr);
  EXPECT_EQ(findWeaponPrototype(game.weaponPrototypes, "a"), nullptr);
}

}  // namespace
