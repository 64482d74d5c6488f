/*
 * Holds the key lists of the data classes against what the field setters really do. One test looks
 * up names and keys in other letter cases. Another feeds each key a name and watches which store
 * of the game grows, which must agree with the key's kind. The last compares a record's fields as
 * text before and after a key is set, so that each key is seen to reach a field of its own.
 */
#include "data/class_keys.h"

#include <map>
#include <sstream>
#include <string>

#include "data/attack_words.h"
#include "data/data_fixture.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "objects/enemy.h"
#include "objects/weapon.h"
#include "sound/sound_test_files.h"

namespace {

using ClassKeysTest = DataFileTest;

TEST_F(ClassKeysTest, EveryRegisteredClassListsItsKeysAndFindsThemInAnyCase) {
  for (const CClassEntry* entry = game.classRegistry; entry; entry = entry->next) {
    const CClassKeys keys = classKeys(entry->name);
    ASSERT_GT(keys.count, 0) << entry->name;
    // The pointers are compared: both spellings must lead to the same list, not to an equal copy.
    EXPECT_EQ(classKeys(lowerCase(entry->name)).keys, keys.keys) << entry->name;
    for (int32_t i = 0; i < keys.count; ++i) {
      std::string upper = keys.keys[i].key;
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      EXPECT_EQ(findClassKey(keys, upper), i) << upper;
    }
    EXPECT_EQ(findClassKey(keys, "colour"), -1);
    // Case is ignored but spaces are not trimmed.
    EXPECT_EQ(findClassKey(keys, "name "), -1);
  }
  EXPECT_EQ(classKeys("CPLAYER").count, 0);
}

// What each key loads into the stores must be what its kind says: tools look for the files of
// sheet, sound and path keys and for nothing else.
TEST_F(ClassKeysTest, EveryKeyLoadsWhatItsKindSays) {
  init(game.sound);
  // Without room for effects no sound key could load anything, and the counts below would blame
  // the keys.
  ASSERT_GT(game.sound.effectCapacity, 0);
  // A sound, a bitmap and a path are all called r, so the single value "r" loads something for
  // whichever kind a key has.
  const std::vector<uint8_t> wav = wavConstant(100, 100, 10);
  dir.write("Sound/r.wav", std::string(wav.begin(), wav.end()));
  writeBitmap("r", 64, 64);
  dir.write("Path/r.path", "node\n\tx=1\n");

  const struct {
    const char* tag;
    void* (*make)();
    RecordDestroy destroy;
  } classes[] = {
      {"CENEMY", kEnemyClass.make, kEnemyClass.destroy},
      {"CWEAPON", kWeaponClass.make, kWeaponClass.destroy},
      {"CDIRECTORATTACKWORD", kAttackWordClass.make, kAttackWordClass.destroy},
  };
  for (const auto& c : classes) {
    const CClassKeys keys = classKeys(c.tag);
    const FieldSetter setter = findSetter(game.classRegistry, c.tag);
    ASSERT_NE(setter, nullptr) << c.tag;
    // The extra turn tries a key the class does not have. It is treated as a text key because the
    // expectation is the same: nothing is loaded.
    for (int32_t i = 0; i < keys.count + 1; ++i) {
      const char* key = i < keys.count ? keys.keys[i].key : "colour";
      const CKeyKind kind = i < keys.count ? keys.keys[i].kind : kKeyText;
      // All stores are emptied before each key, so a count of 1 can only come from this key. The
      // path store needs its init again after the release.
      closeScreen(game.screen);
      unloadAll(game.sound);
      pathStoreRelease(game.paths);
      pathStoreInit(game.paths);

      void* record = c.make();
      setter(game, record, key, "r");
      // The record is gone before the stores are looked at: what a key loads stays in the game's
      // stores and does not go with the record.
      c.destroy(record);

      const bool sheet = kind == kKeySheet16 || kind == kKeySheet32;
      // Asserted, not just expected, since images[0] is read next.
      ASSERT_EQ(game.screen.imageCount, sheet ? 1 : 0) << c.tag << " " << key;
      if (sheet) {
        // The shift is the power of two of the frame width: 4 for 16 pixels, 5 for 32.
        EXPECT_EQ(game.screen.images[0].sheet->frameWidthShift, kind == kKeySheet16 ? 4 : 5)
            << c.tag << " " << key;
      }
      EXPECT_EQ(game.sound.effectCount, kind == kKeySound ? 1 : 0) << c.tag << " " << key;
      EXPECT_EQ(game.paths.count, kind == kKeyPath ? 1 : 0) << c.tag << " " << key;
    }
  }
}

// Every field a key of the class can reach, as text; a new key's field goes here too.
std::string enemyFields(const void* record) {
  const auto& e = *static_cast<const CEnemy*>(record);
  std::ostringstream out;
  // The bars keep neighbouring values apart; without them 1 and 23 would read the same as 12 and
  // 3.
  out << e.name << '|' << e.armor << '|' << e.damage << '|' << e.weaponName << '|' << e.size.x
      << '|' << e.size.y << '|' << e.drawOffset.x << '|' << e.drawOffset.y << '|' << e.sheet << '|'
      << e.frame.x << '|' << e.frame.y << '|' << e.maxVelocity << '|' << e.acceleration << '|'
      << e.points;
  return out.str();
}
std::string weaponFields(const void* record) {
  const auto& w = *static_cast<const CWeapon*>(record);
  std::ostringstream out;
  out << w.name << '|' << w.icon << '|' << w.firingSound << '|' << w.reloadTime << '|'
      << w.bulletName;
  return out.str();
}
std::string attackWordFields(const void* record) {
  const auto& a = *static_cast<const CAttackWord*>(record);
  std::ostringstream out;
  // The path prints as an address, which is enough to tell a loaded path from none.
  out << a.name << '|' << a.numEnemies << '|' << a.spawnDelay << '|' << a.enemyPrototypeName << '|'
      << a.path << '|' << a.pathName << '|' << a.offset.x << '|' << a.offset.y;
  return out.str();
}

// Key rows are written by copying a neighbour: a row left pointing at its neighbour's field, or
// at none, loses a column of every data file without a word.
TEST_F(ClassKeysTest, EveryKeyOfAClassStoresIntoAFieldOfItsOwn) {
  init(game.sound);
  ASSERT_GT(game.sound.effectCapacity, 0);
  const std::vector<uint8_t> wav = wavConstant(100, 100, 10);
  dir.write("Sound/q.wav", std::string(wav.begin(), wav.end()));
  dir.write("Sound/r.wav", std::string(wav.begin(), wav.end()));
  // q is loaded first so that r's handle is not the first one, which may be the 0 a new weapon
  // holds.
  ASSERT_GE(loadEffect(game.sound, "q"), 0);
  writeBitmap("r", 64, 64);
  dir.write("Path/r.path", "node\n\tx=1\n");

  const struct {
    const char* tag;
    CRecordClass recordClass;
    std::string (*fields)(const void* record);
  } classes[] = {
      {"CENEMY", kEnemyClass, enemyFields},
      {"CWEAPON", kWeaponClass, weaponFields},
      {"CDIRECTORATTACKWORD", kAttackWordClass, attackWordFields},
  };
  for (const auto& c : classes) {
    const CClassKeys keys = classKeys(c.tag);
    const FieldSetter setter = findSetter(game.classRegistry, c.tag);
    ASSERT_NE(setter, nullptr) << c.tag;
    void* fresh = c.recordClass.make();
    // The fields of a new record are what an unset key leaves behind, so each key's result has to
    // differ from this text.
    const std::string untouched = c.fields(fresh);
    c.recordClass.destroy(fresh);

    std::map<std::string, std::string> keyOf;  // fields as text, the key that left them so
    for (int32_t i = 0; i < keys.count; ++i) {
      const char* key = keys.keys[i].key;
      // A new record for each key, so that one key's change cannot hide or add to another's.
      void* record = c.recordClass.make();
      // Keys of one sort get the same value, so two keys that share a field leave the same text. A
      // field of whole numbers drops the .5 and must still differ from its default.
      setter(game, record, key, isNumberKey(keys.keys[i].kind) ? "7.5" : "r");
      const std::string fields = c.fields(record);
      c.recordClass.destroy(record);
      // Also fails when the key works but its field is missing from the text function above.
      EXPECT_NE(fields, untouched) << c.tag << " " << key << " stores into no field listed above";
      // emplace adds nothing when the text is already there; at then points to the earlier key,
      // which the message names.
      const auto [at, added] = keyOf.emplace(fields, key);
      EXPECT_TRUE(added) << c.tag << " " << key << " stores where " << at->second << " does";
    }
  }
}

}  // namespace
