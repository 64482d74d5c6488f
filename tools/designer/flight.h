#pragma once
// The flight of one enemy along a path, made by the game's createEnemy and moved frame by frame
// by its updateEnemy and drawEnemy, as the game's walks move it: whatever the picture shows of a
// flight, the game flies the same way (at the same frame time). Needs an open session.

#include <cstdint>
#include <vector>

#include "base/pairs.h"

struct CEnemy;
struct CPathNode;

struct CFlightEvent {
  const CPathNode* node = nullptr;  // the node reached
  double time = 0.0;                // seconds after the spawn
  Vec2 centre;                      // where the enemy's centre was then
};

struct CFlight {
  std::vector<Vec2> centres;          // the centre as drawn in each frame, the spawn first
  std::vector<CFlightEvent> reached;  // every node reached, in order
  std::vector<Vec2> shots;            // where each bullet left the enemy
  double frameTime = 0.0;             // of every frame
  double time = 0.0;                  // seconds flown
  int32_t finished = 0;               // -1 when the path ended before the limit
};

// frameTime is the fixed time of every frame; the flight stops after limit seconds.
CFlight traceFlight(const CEnemy& prototype, const CPathNode* first, double frameTime,
                    double limit);
