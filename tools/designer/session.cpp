/*
 * Sets up and tears down the global game record around a check, and tells what was loaded or
 * printed in between. openSession comes first and closeSession last; the lookups by name search
 * the record's image and sound stores. Printed lines stay in the scripted platform's list, and
 * linesTaken marks how far takePrintedLines has read.
 */
#include "session.h"

#include <cstring>

#include "data/class_registry.h"
#include "game/game.h"
#include "gfx/sprite_sheet.h"
#include "platform/script/script.h"

namespace {

// Index of the first line not yet taken. It must not exceed the size of scriptLines(), or the
// copied range would be invalid, so it returns to 0 with each scriptReset.
size_t linesTaken = 0;

constexpr char kSheetFailure[] = " failed to load! ";
constexpr char kSoundFailure[] = "couldn't load sound file:";
constexpr char kMusicFailure[] = "couldn't load music file:";

bool endsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool startsWith(const std::string& text, const char* prefix) {
  // Searching backwards from position 0 can match only at the very start.
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

void openSession(int32_t withSound) {
  scriptReset();
  linesTaken = 0;
  game.classRegistry = buildClassRegistry();
  pathStoreInit(game.paths);
  groupsInit(game.collisionGroups);
  if (withSound) init(game.sound);
}

void closeSession() {
  // Entries first, owners last, as a level reset empties the lists.
  listClear(game.updateList);
  listClear(game.drawList);
  kindClear(game.kindRegistry);
  listClear(game.lateUpdateList);
  releaseAll(game.releaseList);
  clearPrototypeTable(game.attackWordPrototypes);
  clearPrototypeTable(game.enemyPrototypes);
  clearPrototypeTable(game.weaponPrototypes);
  pathStoreRelease(game.paths);
  groupsRelease(game.collisionGroups);
  shutdown(game.sound);
  closeScreen(game.screen);
  freeClassRegistry(game.classRegistry);
  game.classRegistry = nullptr;
  scriptReset();
  linesTaken = 0;
}

std::vector<std::string> takePrintedLines() {
  const std::vector<std::string>& lines = scriptLines();
  std::vector<std::string> taken(lines.begin() + static_cast<std::ptrdiff_t>(linesTaken),
                                 lines.end());
  linesTaken = lines.size();
  return taken;
}

CSpriteSheet* loadedSheet(const std::string& name) {
  for (int32_t i = 0; i < game.screen.imageCount; ++i) {
    if (game.screen.images[i].name == name) return game.screen.images[i].sheet;
  }
  return nullptr;
}

int32_t effectLoaded(const std::string& name) {
  for (int32_t i = 0; i < game.sound.effectCount; ++i) {
    if (game.sound.effects[i].name == name) return -1;
  }
  return 0;
}

std::string assetOfMessage(const std::string& line) {
  // Here the name comes before the fixed text: "menu_iter2 failed to load! " gives
  // "Graphics/menu_iter2.bmp". The sound and music messages end with the file, which is returned
  // as printed.
  if (endsWith(line, kSheetFailure)) {
    return "Graphics/" + line.substr(0, line.size() - std::strlen(kSheetFailure)) + ".bmp";
  }
  if (startsWith(line, kSoundFailure)) return line.substr(std::strlen(kSoundFailure));
  if (startsWith(line, kMusicFailure)) return line.substr(std::strlen(kMusicFailure));
  return std::string();
}
