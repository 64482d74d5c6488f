// A hostile path file loaded through the path store and flown by enemies, with the enemy's own
// update, for a bounded number of frames.
#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "harness.h"
#include "objects/enemy.h"
#include "paths/path_node.h"

namespace {

constexpr int kFrames = 2000;
// Frame times of a steady, a slow and a very fast frame rate, taken in turn.
constexpr double kFrameTimes[] = {1.0 / 60.0, 0.1, 0.004};

struct Flight {
  double maxVelocity;
  double acceleration;
  Vec2 pathOffset;
};
// A demo enemy, a slow one shifted like an attack word, and one that cannot move at all.
const Flight kFlights[] = {
    {120.0, 400.0, Vec2(0, -32)}, {30.0, 50.0, Vec2(-40, 17)}, {0.0, 0.0, Vec2(0, 0)}};

void fly(const CPathNode* first, const Flight& flight) {
  CEnemy enemy;
  enemy.size = IntPair(32, 32);
  enemy.armor = 1;
  enemy.alive = -1;
  enemy.maxVelocity = flight.maxVelocity;
  enemy.acceleration = flight.acceleration;
  enemy.pathOffset = flight.pathOffset;
  enemy.targetNode = first;
  enemy.pos = enemy.nextPos = enemy.hitPos =
      Vec2(first->x + flight.pathOffset.x, first->y + flight.pathOffset.y);
  for (int frame = 0; frame < kFrames && enemy.alive; ++frame) {
    updateEnemy(&enemy, kFrameTimes[frame % 3]);
    drawEnemy(&enemy);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder();
  pathStoreInit(game.paths);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeScratchFile("Path/fuzz.path", data, size);
  // Asked for in capitals, read from the lower-case file name.
  if (const CPathNode* first = getPath(game.paths, "FUZZ")) {
    if (getPath(game.paths, "fuzz") != first) __builtin_trap();
    for (const Flight& flight : kFlights) fly(first, flight);
  }
  pathStoreRelease(game.paths);
  pathStoreInit(game.paths);
  return 0;
}
