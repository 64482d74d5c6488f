/*
 * Builds the global game record for a test, runs frames over it and tears it down again. The
 * constructor opens the subsystems and the destructor closes them after the objects that were
 * registered with them. Between the two, tests write fixture files, append prototypes and read
 * counts back through the helpers below. The state lives in the one global record, so two worlds
 * alive together would overwrite and then release each other's parts.
 */
#include "support/world.h"

#include "base/bmp_writer.h"
#include "base/prototype_table.h"
#include "data/class_registry.h"
#include "data/enemy_prototypes.h"
#include "data/weapon_prototypes.h"
#include "game/game.h"
#include "objects/enemy.h"
#include "objects/weapon.h"
#include "paths/path_node.h"
#include "platform/script/script.h"
#include "platform/script/script_audio.h"
#include "runtime/collision.h"
#include "runtime/kind_registry.h"
#include "sound/sound_test_files.h"

namespace {

// The game's explosion colours, dark red through white.
const std::vector<uint32_t> kPalette = {0xFF3C0000, 0xFF3C0000, 0xFF790000, 0xFFA4320F,
                                        0xFFF26522, 0xFFFBAF5D, 0xFFFFF799, 0xFFFFFFFF};

// Drops the pointers and frees nothing. The destructor calls it before the release walk, so the
// record does not point at objects that are gone.
void forgetObjects() {
  game.player = nullptr;
  game.controller = nullptr;
  game.optionFormation = nullptr;
  game.levelMap = nullptr;
}

void resetRecordFlags() {
  game.score = 0;
  game.demoMode = 0;
  game.paused = 0;
  game.frameDelta = 0.0;
  game.lastFrameTime = 0.0;
}

}  // namespace

TestWorld::TestWorld() {
  resetRecordFlags();
  forgetObjects();
  initScreen(game.screen, IntPair(176, 240), 2, 0);
  openScreen(game.screen);
  init(game.sound);
  groupsInit(game.collisionGroups);
  listAdd(game.lateUpdateList, &game.collisionGroups, listThunk<collisionPass>, &alwaysAlive);
  createCanvases(game.particles);
  setPalette(game.particles, kPalette);
  pathStoreInit(game.paths);
  game.classRegistry = buildClassRegistry();
}

TestWorld::~TestWorld() {
  forgetObjects();
  // The lists are emptied before releaseAll, so none of them still holds an entry for a released
  // object.
  listClear(game.updateList);
  listClear(game.drawList);
  kindClear(game.kindRegistry);
  listClear(game.lateUpdateList);
  releaseAll(game.releaseList);
  for (CPathNode* first : paths_) freePath(first);
  clearPrototypeTable(game.attackWordPrototypes);
  // Enemy prototypes point at weapon prototypes (see addEnemyPrototype), so the weapons are
  // cleared after them.
  clearPrototypeTable(game.enemyPrototypes);
  clearPrototypeTable(game.weaponPrototypes);
  freeClassRegistry(game.classRegistry);
  game.classRegistry = nullptr;
  pathStoreRelease(game.paths);
  releaseParticles(game.particles);
  game.particles = CParticleSystem{};
  groupsRelease(game.collisionGroups);
  shutdown(game.sound);
  closeScreen(game.screen);
  resetRecordFlags();
}

void TestWorld::frame(double dt) {
  scriptAdvance(dt);
  game.frameDelta = dt;
  PlatImage* sprites = game.screen.spriteLayer;
  // The corners are inclusive, hence the minus one. Pixels that nothing draws on stay 0xFF00FF for
  // countPixels.
  if (sprites) platFillBox(sprites, 0, 0, sprites->width - 1, sprites->height - 1, 0xFFFF00FF);
  runUpdate(game.updateList, dt);
  runUpdate(game.lateUpdateList, dt);
  runDraw(game.drawList);
  kindSweep(game.kindRegistry);
  // Release comes last, after the walks that may still visit an object ending in this frame.
  runRelease(game.releaseList);
}

const CPathNode* TestWorld::path(const std::string& text) {
  CPathNode* first = parsePath(text);
  // A null result is handed back but not recorded for freeing.
  if (first) paths_.push_back(first);
  return first;
}

void TestWorld::writeSheet(const std::string& name, int32_t width, int32_t height,
                           uint32_t colour) const {
  const std::vector<unsigned char> bmp =
      makeBmp(width, height, 24, [colour](int32_t, int32_t) { return colour & 0xFFFFFF; });
  dir_.write("Graphics/" + name + ".bmp", std::string(bmp.begin(), bmp.end()));
}

void TestWorld::writeEffect(const std::string& name) const {
  const std::vector<uint8_t> wav = wavConstant(12000, 12000, 4410);  // 0.1 s, loud
  dir_.write("Sound/" + name + ".wav", std::string(wav.begin(), wav.end()));
}

bool TestWorld::hearsSound() const {
  // Longer than any tone written here, so each call hears only what played since the last.
  for (float sample : scriptAudioPull(8192)) {
    if (sample != 0.0f) return true;
  }
  return false;
}

CWeapon* addWeaponPrototype(const std::string& name, const std::string& bullet, double reloadTime,
                            int32_t firingSound) {
  auto* weapon = static_cast<CWeapon*>(kWeaponClass.make());
  weapon->name = name;
  weapon->bulletName = bullet;
  weapon->reloadTime = reloadTime;
  weapon->firingSound = firingSound;
  appendPrototype(game.weaponPrototypes, weapon, name, kWeaponClass.destroy);
  return weapon;
}

CEnemy* addEnemyPrototype(const std::string& name, const std::string& weaponName) {
  auto* enemy = static_cast<CEnemy*>(kEnemyClass.make());
  enemy->name = name;
  enemy->weaponName = weaponName;
  // The link is looked up once, here, so the weapon must be added before the enemy that names it.
  enemy->weaponPrototype = findWeaponPrototype(game.weaponPrototypes, weaponName);
  appendPrototype(game.enemyPrototypes, enemy, name, kEnemyClass.destroy);
  return enemy;
}

int32_t listLength(const CObjectList& list) {
  int32_t length = 0;
  // The head entry is a sentinel and is not counted, so an empty list gives 0.
  for (const CListEntry* entry = list.head->next; entry; entry = entry->next) ++length;
  return length;
}

int32_t colliderCount(int32_t group) {
  return game.collisionGroups.count[group];
}

int32_t countPixels(const PlatImage* image, uint32_t colour) {
  if (!image) return 0;
  int32_t n = 0;
  // The product is taken in 64 bits, so a large image cannot overflow it.
  const int64_t total = int64_t{image->width} * image->height;
  for (int64_t i = 0; i < total; ++i) n += (image->pixels[i] & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

std::vector<const CParticleBurst*> bursts() {
  std::vector<const CParticleBurst*> started;
  // The pointers lead into the record's own slots, so they must not be used after the world is
  // gone.
  for (int32_t i = 0; i < game.particles.burstCount; ++i)
    started.push_back(&game.particles.bursts[i]);
  return started;
}
