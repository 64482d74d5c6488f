#pragma once
// A small game world for tests of game objects and of whole frames, set up the way a game build
// sets the game record up: the screen opened on the scripted platform, the sound manager on the
// scripted audio device, the collision groups with the collision pass first in the late-update
// list, the particle canvases and palette, the class registry and an empty path store, all inside a
// fresh fixture folder (so assets are missing unless the test writes them). On destruction every
// registered object is released and the record is left as a fresh one, prototype tables, score and
// mode flags included.

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "gfx/particles.h"
#include "gfx/platform.h"
#include "runtime/object_list.h"
#include "support/temp_dir.h"

struct CEnemy;
struct CPathNode;
struct CWeapon;

class TestWorld {
 public:
  TestWorld();
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  const TempDir& dir() const { return dir_; }

  // One frame of walks as play runs them, minus the attack scheduler, the particle step and the
  // score line: the clock moves on by dt, the sprite layer is cleared, then the update and
  // late-update walks, the draw walk, the kind sweep and the release walk. Particles are not
  // stepped, so every burst started keeps a slot of its own (see bursts()).
  void frame(double dt);

  // A path read from text (as a ".path" file holds it), freed with the world.
  const CPathNode* path(const std::string& text);
  // "Graphics/" + name + ".bmp": a 24-bit bitmap of one colour, for drawing checks.
  void writeSheet(const std::string& name, int32_t width, int32_t height, uint32_t colour) const;
  // "Sound/" + name + ".wav": a short loud tone, for listening checks.
  void writeEffect(const std::string& name) const;
  // Whether the audio device mixes any sound in the next 8192 frames (the tone of writeEffect
  // lasts 4410).
  bool hearsSound() const;

 private:
  TempDir dir_;
  std::vector<CPathNode*> paths_;
};

// A weapon prototype appended to game.weaponPrototypes (which owns it).
CWeapon* addWeaponPrototype(const std::string& name, const std::string& bullet, double reloadTime,
                            int32_t firingSound = -1);
// An enemy prototype appended to game.enemyPrototypes, zeroed as a data row without values
// leaves it, linked to the weapon prototype of that name (null when there is none).
CEnemy* addEnemyPrototype(const std::string& name, const std::string& weaponName = "");

int32_t listLength(const CObjectList& list);
int32_t colliderCount(int32_t group);
// The owner of a group's collider, in slot order.
template <typename T>
T* colliderOwner(int32_t group, int32_t slot);
// Pixels whose colour (low 24 bits) matches.
int32_t countPixels(const PlatImage* image, uint32_t colour);
// Every burst started since the world was made, oldest first.
std::vector<const CParticleBurst*> bursts();

template <typename T>
T* colliderOwner(int32_t group, int32_t slot) {
  return static_cast<T*>(game.collisionGroups.entries[group][slot]->owner);
}
