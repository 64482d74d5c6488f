/*
 * Warns of sprite sheets without a single pixel of the key colour. It first collects the sheets of
 * enemies, of the bullets weapons fire and of a few sprites loaded by name, then goes through the
 * image store and tests those it finds in that set. The collecting must come first, since it can
 * itself load sheets into the store.
 */
#include "check_sheets.h"

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "base/regular_file.h"
#include "game/game.h"
#include "gfx/sprite_sheet.h"
#include "objects/bullet.h"
#include "objects/enemy.h"
#include "objects/weapon.h"

namespace {

// Sheets the game's own code loads by name and draws as sprites, with their frames.
struct NamedSprite {
  const char* name;
  int32_t widthShift, heightShift;
};
constexpr NamedSprite kNamedSprites[] = {
    {"player_iter0", 5, 5},
    {"option_iter2", 4, 4},
    {"menu_iter2", 7, 5},
};

bool hasKeyColour(const PlatImage& image) {
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  for (size_t i = 0; i < pixels; ++i) {
    // The mask drops the top byte, so 0xFFFF00FF counts as well as 0x00FF00FF; one such pixel
    // anywhere is enough.
    if ((image.pixels[i] & 0xFFFFFF) == 0xFF00FF) return true;
  }
  return false;
}

}  // namespace

void checkSheetKeys(CCheck& check) {
  std::set<const CSpriteSheet*> sprites;
  for (const CPrototypeNode* node = game.enemyPrototypes; node; node = node->next) {
    sprites.insert(static_cast<const CEnemy*>(node->record)->sheet);
  }
  for (const CPrototypeNode* node = game.weaponPrototypes; node; node = node->next) {
    CBullet* bullet =
        makeBulletPrototype(game.screen, static_cast<const CWeapon*>(node->record)->bulletName);
    if (bullet) sprites.insert(bullet->sheet);
    delete bullet;
  }
  for (const NamedSprite& named : kNamedSprites) {
    // A sheet that is missing is the trial run's to report.
    const int fd = openRegularFile(("Graphics/" + std::string(named.name) + ".bmp").c_str());
    if (fd >= 0) {
      ::close(fd);
      sprites.insert(loadSheet(game.screen, named.name, named.widthShift, named.heightShift));
    }
  }
  for (int32_t i = 0; i < game.screen.imageCount; ++i) {
    const CImageEntry& entry = game.screen.images[i];
    // The set may hold null from a sheet that did not load, so a null entry is ruled out before
    // the lookup.
    if (!entry.sheet || !sprites.count(entry.sheet) || !entry.sheet->image) continue;
    if (hasKeyColour(*entry.sheet->image)) continue;
    reportWarning(check.report, "Graphics/" + entry.name + ".bmp", 0,
                  "holds no magenta (FF00FF), the colour the game leaves out when it draws a "
                  "sprite: every frame shows as an opaque box with a square shadow");
  }
}
