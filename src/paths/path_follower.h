#pragma once
// The rule by which a follower reaches its target node and picks the next one.
//
// A follower is any record with the fields targetNode, branchVar, arrivalTimer, pathOffset,
// fireRequest, pos, size and maxVelocity (the enemy is the game's only one).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/pairs.h"
#include "paths/path_node.h"

// The smallest follower: just the fields arriveAtNode reads and writes. Tools and tests walk
// paths with it.
struct CPathWalker {
  const CPathNode* targetNode = nullptr;
  int32_t branchVar = 0;
  double arrivalTimer = 0.0;
  Vec2 pathOffset;
  int32_t fireRequest = 0;
  Vec2 pos;
  IntPair size;
  double maxVelocity = 1.0;
};

template <typename Follower>
void arriveAtNode(Follower& follower, double dt) {
  const CPathNode* node = follower.targetNode;
  if (!node) return;
  follower.arrivalTimer -= dt;
  if (follower.arrivalTimer > 0.0) return;

  follower.fireRequest = node->fire;
  if (node->altgate >= 0 && follower.branchVar < node->altgate) {
    if (node->setBranchVar == -1) {
      follower.branchVar = node->branchValue;
    } else if (node->incBranchVar == -1) {
      // Held at the ends of the int32 range: a sum beyond them compares with every gate as
      // the true sum would.
      const int64_t sum = int64_t{follower.branchVar} + node->branchValue;
      follower.branchVar = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    }
    follower.targetNode = node->altNode;
  } else {
    follower.targetNode = node->next;
  }

  const CPathNode* target = follower.targetNode;
  if (target) {
    const double cx = follower.pos.x + follower.size.x / 2.0;
    const double cy = follower.pos.y + follower.size.y / 2.0;
    const double dx = target->x + follower.pathOffset.x - cx;
    const double dy = target->y + follower.pathOffset.y - cy;
    follower.arrivalTimer = std::sqrt(dx * dx + dy * dy) / follower.maxVelocity * 1.1;
  }
}
