/*
 * Loads the weapon, enemy and attack word tables into the game record and reports what in them
 * would not work as written. The checks run in two passes. While a file loads, the loader calls
 * back with its header and rows, and cells are judged against the keys of that class. Once the
 * files are loaded and linked to each other, the kept rows are gone through again for what needs
 * the whole table or a linked record, such as duplicate names or an enemy whose weapon was not
 * found. Findings and missing assets collect in the caller's CCheck.
 */
#include "check_data.h"

#include <cstdio>
#include <map>

#include "base/text_file.h"
#include "base/text_number.h"
#include "data/attack_words.h"
#include "data/class_keys.h"
#include "data/enemy_prototypes.h"
#include "data/prototype_file.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "gfx/sprite_sheet.h"
#include "objects/bullet.h"
#include "objects/enemy.h"

namespace {

// One row the game accepted, kept until the tables are linked. The record is looked at again after
// loading, so it must still be alive then; its real type depends on the file, and the later checks
// cast it back.
struct ReadRow {
  int32_t line = 0;
  const void* record = nullptr;
  std::vector<std::string> cells;
};

struct SheetUse {
  std::string file;
  int32_t line = 0;
};

// State of one file's check, handed to the loader as the callback's user pointer. The header has
// to be set before the first data row, since cells are matched to keys by column position. The
// sheets map belongs to checkDataFiles and is shared by the three files.
struct FileContext {
  CCheck* check = nullptr;
  std::string file;
  const char* plural = "";  // "weapons", for messages
  CClassKeys keys;
  std::vector<std::string> header;
  std::vector<ReadRow> rows;
  std::map<std::string, SheetUse>* sheets = nullptr;  // where each sheet was first loaded
};

// Gives up to ten significant digits and no trailing zeros: 1.5 becomes "1.5", where
// std::to_string would give "1.500000".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// True for empty text too; a TAB counts as content.
bool blank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

std::string columnOf(size_t index) {
  return "column " + std::to_string(index + 1);
}

// The cell of the last column with that key (the one whose value counts), or null.
const std::string* cellOf(const FileContext& context, const ReadRow& row, const char* key) {
  const std::string* cell = nullptr;
  // Index 0 is the switch column, not a value. The loop runs on after a match, so with the key at
  // indexes 2 and 5 the cell at 5 is returned.
  for (size_t i = 1; i < context.header.size() && i < row.cells.size(); ++i) {
    if (lowerCase(context.header[i]) == key) cell = &row.cells[i];
  }
  return cell;
}

void checkHeader(FileContext& context) {
  CReport& report = context.check->report;
  const std::vector<std::string>& header = context.header;
  std::map<std::string, size_t> seen;
  for (size_t i = 1; i < header.size(); ++i) {
    const std::string key = lowerCase(header[i]);
    if (findClassKey(context.keys, key) < 0) {
      reportWarning(report, context.file, 1,
                    "key " + quoted(header[i]) + " (" + columnOf(i) +
                        ") is not one the game reads for " + context.plural +
                        ": the column is ignored");
    } else if (seen.count(key)) {
      reportWarning(report, context.file, 1,
                    "key " + quoted(header[i]) + " (" + columnOf(i) + ") repeats " +
                        columnOf(seen[key]) + ": the later column's value wins");
    }
    // An existing entry stays as it is, so a third column with the same key is also reported as
    // repeating the first.
    seen.emplace(key, i);
  }
  // Column 0 was left out of the map, so this speaks up just when a known key stands in the switch
  // column and in no other.
  if (!header.empty() && findClassKey(context.keys, header[0]) >= 0 &&
      !seen.count(lowerCase(header[0]))) {
    reportWarning(report, context.file, 1,
                  "the first column is the switch column, so key " + quoted(header[0]) +
                      " gets every row's \"x\"");
  }
  if (!seen.count("name")) {
    reportWarning(report, context.file, 1, "no \"name\" column: no lookup can find a row");
  }
}

void checkNumberCell(FileContext& context, int32_t line, const std::string& key,
                     const std::string& value) {
  const std::string misread = numberMisread(value);
  if (!misread.empty()) {
    reportWarning(context.check->report, context.file, line,
                  key + " " + quoted(value) + " " + misread);
  }
}

void checkSheetCell(FileContext& context, int32_t line, const std::string& key,
                    const std::string& value, int32_t shift) {
  CCheck& check = *context.check;
  const CSpriteSheet* sheet = loadedSheet(value);
  if (!sheet) {
    const std::string file = "Graphics/" + value + ".bmp";
    reportError(check.report, context.file, line,
                key + " " + quoted(value) + " does not load: no usable " + file);
    check.missingAssets.insert(file);
    return;
  }
  // The first cell to name a sheet sets the frame size that later ones are compared with. If it
  // was loaded with shift 4 and this cell wants 5, the message says 16 x 16, not 32 x 32. The
  // recorded place is not overwritten, so later warnings point to the same line.
  const auto first = context.sheets->find(value);
  if (first == context.sheets->end()) {
    context.sheets->emplace(value, SheetUse{context.file, line});
  } else if (sheet->frameWidthShift != shift) {
    const int32_t had = 1 << sheet->frameWidthShift, wanted = 1 << shift;
    reportWarning(check.report, context.file, line,
                  key + " " + quoted(value) + " is cut in " + std::to_string(had) + " x " +
                      std::to_string(had) + " frames, as it was first loaded (" +
                      first->second.file + ":" + std::to_string(first->second.line) +
                      "), not in the " + std::to_string(wanted) + " x " + std::to_string(wanted) +
                      " frames meant here");
  }
}

// A path counts as loaded when its lower-cased name is in the game's list. The file itself is
// opened only to explain a failure: if it can be read but is not listed, it held no node line.
void checkPathCell(FileContext& context, int32_t line, const std::string& key,
                   const std::string& value) {
  const std::string lower = lowerCase(value);
  for (int32_t i = 0; i < game.paths.count; ++i) {
    if (game.paths.entries[i].name == lower) return;
  }
  const std::string file = "Path/" + lower + ".path";
  std::string bytes;
  const std::string why = readFileBytes(file, bytes) ? file + " holds no node line" : "no " + file;
  reportError(context.check->report, context.file, line,
              key + " " + quoted(value) + " does not load: " + why);
}

// Judges each cell by the kind of its column's key; columns with an unknown key were already
// reported by checkHeader. This runs during the load, so it must not rely on links between the
// tables.
void checkReadRow(FileContext& context, const ReadRow& row) {
  CCheck& check = *context.check;
  for (size_t i = 1; i < context.header.size() && i < row.cells.size(); ++i) {
    const int32_t index = findClassKey(context.keys, context.header[i]);
    if (index < 0) continue;
    const CClassKey& key = context.keys.keys[index];
    const std::string& value = row.cells[i];
    switch (key.kind) {
      case kKeyNumber:
      case kKeyWhole:
        checkNumberCell(context, row.line, key.key, value);
        break;
      case kKeySheet16:
      case kKeySheet32:
        checkSheetCell(context, row.line, key.key, value, sheetFrameShift(key.kind));
        break;
      case kKeySound:
        // An empty cell passes here, and checkWeapons warns about a missing firingsound. With an
        // effect capacity of 0 the test is left out, as no effect could be loaded then.
        if (!value.empty() && game.sound.effectCapacity > 0 && !effectLoaded(value)) {
          const std::string file = "Sound/" + value + ".wav";
          reportError(
              check.report, context.file, row.line,
              std::string(key.key) + " " + quoted(value) + " does not load: no usable " + file);
          check.missingAssets.insert(file);
        }
        break;
      case kKeyPath:
        checkPathCell(context, row.line, key.key, value);
        break;
      case kKeyText:
        break;
    }
    // Number cells are left out because checkNumberCell already reports text that is not part of
    // the number.
    if (!isNumberKey(key.kind) && value.find("//") != std::string::npos) {
      reportWarning(check.report, context.file, row.line,
                    std::string(key.key) + " " + quoted(value) +
                        ": data files have no comments, \"//\" and all are part of the value");
    }
    if (std::string(key.key) == "name" && !value.empty() &&
        (value.front() == ' ' || value.back() == ' ')) {
      reportWarning(
          check.report, context.file, row.line,
          "name " + quoted(value) + " has spaces at its ends: lookups must match them exactly");
    }
  }
}

// How many fields the row would have if each run of spaces in it were one TAB: an editor that
// turns TABs into spaces leaves a row of one field that reads right to the eye.
size_t fieldsIfSpacesWereTabs(const CFieldList& fields) {
  // A row "x  iter0  5" that arrives as one item counts 3 words, which fits a header of 3 columns.
  // An item without words still counts as one field, so empty cells between TABs are kept.
  size_t count = 0;
  bool any = false;
  for (const std::string& item : fields.items) {
    size_t words = 0;
    for (size_t i = 0; i < item.size(); ++i) {
      if (item[i] == ' ') {
        any = true;
      } else if (i == 0 || item[i - 1] == ' ') {
        ++words;
      }
    }
    count += words > 0 ? words : 1;
  }
  // Without a space in the row there is nothing to explain, and 0 matches no header that has
  // columns.
  return any ? count : 0;
}

// The loader's callback. The user pointer must be the FileContext that readFile put into the
// observer, as it is cast back unchecked.
void seen(void* user, int32_t line, CRowOutcome outcome, const CFieldList& fields,
          const void* record) {
  auto& context = *static_cast<FileContext*>(user);
  CReport& report = context.check->report;
  switch (outcome) {
    case kRowHeader:
      context.header = fields.items;
      checkHeader(context);
      break;
    case kRowSkipped:
      if (!fields.items[0].empty() && fields.items[0][0] == 'X') {
        reportWarning(report, context.file, line,
                      "starts with \"X\": only a lower-case x switches a row on, so the game "
                      "skips it");
      }
      break;
    case kRowDropped: {
      std::string message = "has " + std::to_string(fields.count) +
                            " fields where the header has " +
                            std::to_string(context.header.size()) + ": the game drops the row";
      // A header of 5 columns and a row of 6 fields, the last one empty, is the mark of a TAB at
      // the end. Either hint is only added to the message; the row is reported as an error in all
      // cases.
      if (fields.count == static_cast<int32_t>(context.header.size()) + 1 &&
          fields.items.back().empty()) {
        message += " (it ends in a TAB)";
      } else if (fieldsIfSpacesWereTabs(fields) == context.header.size()) {
        message += " (fields are separated by TABs, and this row has spaces where TABs belong)";
      }
      reportError(report, context.file, line, message);
      break;
    }
    case kRowRead: {
      // Cells are judged at once, while the row is also kept for the checks that have to wait for
      // linking.
      const ReadRow row{line, record, fields.items};
      checkReadRow(context, row);
      context.rows.push_back(row);
      break;
    }
  }
}

// Reads one file as buildGame does; false when it cannot be opened.
bool readFile(FileContext& context, CPrototypeNode*& table, const char* name, const char* tag,
              const CRecordClass& recordClass, const char* missing) {
  const CRowObserver observer{seen, &context};
  if (loadPrototypeFile(game, table, name, tag, recordClass, &observer)) return true;
  reportError(context.check->report, context.file, 0, std::string("cannot be read: ") + missing);
  return false;
}

void checkDuplicateNames(FileContext& context) {
  std::map<std::string, int32_t> first;
  for (const ReadRow& row : context.rows) {
    const std::string* name = cellOf(context, row, "name");
    // Without a name column no row has a name, and checkHeader has already said so, so the whole
    // check ends here.
    if (!name) return;
    // Keeps the line of the first row with that name, so a third one is reported against the
    // first, not the second. Names are compared exactly, with case and spaces.
    const auto [at, added] = first.emplace(*name, row.line);
    if (!added) {
      reportWarning(context.check->report, context.file, row.line,
                    "name " + quoted(*name) + " is used on line " + std::to_string(at->second) +
                        " already: lookups find that row, never this one");
    }
  }
}

void checkWeapons(FileContext& context) {
  CCheck& check = *context.check;
  for (const ReadRow& row : context.rows) {
    const auto* weapon = static_cast<const CWeapon*>(row.record);
    // Taken from the cells, not the record, so that a missing column and an empty cell end in the
    // same warning.
    const std::string* sound = cellOf(context, row, "firingsound");
    if (!sound || sound->empty()) {
      reportWarning(check.report, context.file, row.line, "no firingsound: its shots are silent");
    }
    // Empties the lines collected so far, so that those taken after the call come from this bullet
    // alone.
    takePrintedLines();
    CBullet* bullet = makeBulletPrototype(game.screen, weapon->bulletName);
    const std::vector<std::string> printed = takePrintedLines();
    if (!bullet) {
      reportError(check.report, context.file, row.line,
                  "bullet " + quoted(weapon->bulletName) +
                      " is no bullet kind of the game: the weapon never fires");
      continue;
    }
    // The kind is known here but its picture is not there. The first printed line gives the
    // reason, and when it names an asset, that file joins the missing ones.
    if (!bullet->sheet) {
      std::string message =
          "the sheet of bullet kind " + quoted(weapon->bulletName) + " does not load";
      if (!printed.empty()) {
        message += ": the game says " + quoted(printed.front());
        const std::string asset = assetOfMessage(printed.front());
        if (!asset.empty()) check.missingAssets.insert(asset);
      }
      reportError(check.report, context.file, row.line, message);
    }
    // The bullet was made for this test only and has to be freed here; the continue above leaves
    // early only when there is none.
    delete bullet;
  }
}

// Must run after linkEnemyWeapons, as it judges weaponPrototype. The tests are independent of each
// other, so one row can give several findings.
void checkEnemies(FileContext& context) {
  CReport& report = context.check->report;
  for (const ReadRow& row : context.rows) {
    const auto* enemy = static_cast<const CEnemy*>(row.record);
    const int32_t line = row.line;
    if (!enemy->weaponPrototype) {
      // An empty name is only a warning, while a name that finds no weapon is an error.
      if (enemy->weaponName.empty()) {
        reportWarning(report, context.file, line, "no weapon: the enemy never fires");
      } else {
        reportError(report, context.file, line,
                    "weapon " + quoted(enemy->weaponName) +
                        " is no weapon prototype: the enemy never fires");
      }
    }
    if (enemy->maxVelocity <= 0.0) {
      reportError(report, context.file, line,
                  "max_velocity " + number(enemy->maxVelocity) +
                      ": the enemy cannot fly its path and never leaves");
    }
    if (enemy->acceleration <= 0.0) {
      reportError(report, context.file, line,
                  "acceleration " + number(enemy->acceleration) +
                      ": the enemy never speeds up towards its nodes");
    }
    if (enemy->size.x <= 0 || enemy->size.y <= 0) {
      reportWarning(report, context.file, line,
                    "hit box " + std::to_string(enemy->size.x) + " x " +
                        std::to_string(enemy->size.y) + ": nothing can hit the enemy");
    }
    if (enemy->armor <= 0) {
      reportWarning(
          report, context.file, line,
          "armor " + std::to_string(enemy->armor) + ": the enemy is destroyed in its first update");
    }
    // A sheet 128 wide with shift 5 has 128 / 32 = 4 columns, so frame.x may be 0 to 3. The
    // height's sign is dropped to get a usable row count, and a remainder smaller than a cell does
    // not count. An enemy without a sheet has no cells to compare with.
    if (const CSpriteSheet* sheet = enemy->sheet) {
      const int32_t side = 1 << sheet->frameWidthShift;
      const int32_t columns = sheet->imageWidth / side;
      const int32_t rows = std::abs(sheet->imageHeight) / (1 << sheet->frameHeightShift);
      if (enemy->frame.x < 0 || enemy->frame.y < 0 || enemy->frame.x >= columns ||
          enemy->frame.y >= rows) {
        reportWarning(report, context.file, line,
                      "cell (" + std::to_string(enemy->frame.x) + ", " +
                          std::to_string(enemy->frame.y) + ") lies outside its sheet of " +
                          std::to_string(columns) + " x " + std::to_string(rows) +
                          " cells: the enemy is drawn blank or cut");
      }
    }
  }
}

// Must run after linkAttackWordEnemies; before it, enemyPrototype does not yet tell whether the
// named enemy exists.
void checkAttackWords(FileContext& context) {
  CReport& report = context.check->report;
  for (const ReadRow& row : context.rows) {
    const auto* word = static_cast<const CAttackWord*>(row.record);
    if (!word->enemyPrototype) {
      reportError(report, context.file, row.line,
                  "enemyprototypename " + quoted(word->enemyPrototypeName) +
                      " is no enemy prototype: the wave sends no enemies");
    }
    // Tests for the column, not its content: a path that does not load was reported by
    // checkPathCell as the row was read.
    if (!cellOf(context, row, "pathname")) {
      reportError(report, context.file, row.line, "no pathname: the wave sends no enemies");
    }
    if (word->numEnemies <= 0) {
      reportWarning(report, context.file, row.line,
                    "numenemies " + std::to_string(word->numEnemies) +
                        ": the wave sends nothing and its attack never ends");
    }
  }
}

// What the game's own code asks the tables for by name.
void checkNamesTheGameUses(CCheck& check, bool weaponsRead, bool enemiesRead) {
  const struct {
    const char* name;
    const char* without;
  } weapons[] = {
      {"player_iter0", "the player's ship cannot fire"},
      {"option_iter2", "the option pods cannot fire"},
  };
  for (const auto& w : weapons) {
    // A table that could not be read is passed over, since readFile has already reported the file
    // and each name would only repeat that.
    if (weaponsRead && !findWeaponPrototype(game.weaponPrototypes, w.name)) {
      reportError(check.report, "Data/prototypes_weapon.txt", 0,
                  std::string("no weapon named \"") + w.name + "\": " + w.without);
    }
  }
  if (enemiesRead && !findEnemyPrototype(game.enemyPrototypes, "iter0")) {
    reportWarning(check.report, "Data/prototypes_enemy.txt", 0,
                  "no enemy named \"iter0\": the demo behind the menu sends no enemies");
  }
}

}  // namespace

std::string numberMisread(const std::string& text, const std::string& written) {
  if (blank(text)) return std::string();
  const size_t length = numberLength(text);
  if (length == 0) return "is no number: it reads as 0";
  if (blank(text.substr(length))) return std::string();
  // The offset was found in text but is used to cut the written form, which works only when both
  // have the same length. For text "12px" written as "12PX", the ignored part is quoted as "PX".
  const std::string& shown = written.size() == text.size() ? written : text;
  return "reads as " + number(textToNumber(text)) + ": " + quoted(shown.substr(length)) +
         " is ignored";
}

void checkDataFiles(CCheck& check) {
  // Declared before the contexts that point to it, and shared so that a sheet first named in the
  // weapons file is still known when the enemies are read.
  std::map<std::string, SheetUse> sheets;
  FileContext weapons{&check, "Data/prototypes_weapon.txt", "weapons", kWeaponKeys, {}, {},
                      &sheets};
  FileContext enemies{&check, "Data/prototypes_enemy.txt", "enemies", kEnemyKeys, {}, {}, &sheets};
  FileContext words{
      &check, "Data/prototypes_attack_word.txt", "attack words", kAttackWordKeys, {}, {}, &sheets};

  const bool weaponsRead = readFile(weapons, game.weaponPrototypes, "prototypes_weapon", "CWEAPON",
                                    kWeaponClass, "the game runs without weapons");
  const bool enemiesRead = readFile(enemies, game.enemyPrototypes, "prototypes_enemy", "CENEMY",
                                    kEnemyClass, "the game runs without enemies");
  readFile(words, game.attackWordPrototypes, "prototypes_attack_word", "CDIRECTORATTACKWORD",
           kAttackWordClass, "the game runs without attack words, so no wave ever comes");
  // Linking needs the tables filled, and the checks below read the links: run any earlier, they
  // would report weapons and enemies as missing that are there.
  linkEnemyWeapons(game.enemyPrototypes, game.weaponPrototypes);
  linkAttackWordEnemies(game.attackWordPrototypes, game.enemyPrototypes);

  for (FileContext* context : {&weapons, &enemies, &words}) checkDuplicateNames(*context);
  checkWeapons(weapons);
  checkEnemies(enemies);
  checkAttackWords(words);
  checkNamesTheGameUses(check, weaponsRead, enemiesRead);
}
