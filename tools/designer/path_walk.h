#pragma once
// The order in which a follower reaches the nodes of a path. A follower starts with branch
// variable 0 and nothing but the nodes changes it, so every follower of a path reaches the same
// nodes in the same order, whatever its speed: the walk reads that order with the game's own
// arriveAtNode.

#include <cstdint>
#include <vector>

#include "paths/path_node.h"

enum CWalkEnd : int32_t {
  kWalkEnds,       // the last node reached leads nowhere: the follower leaves
  kWalkLoops,      // a node is reached again with the same branch variable: it never leaves
  kWalkTooLong,    // still going after the limit
  kWalkOverflows,  // the branch variable would leave the 32-bit range
};

struct CReachedNode {
  const CPathNode* node = nullptr;
  int32_t branchVar = 0;  // when it was reached
  int32_t branched = 0;   // -1 when its branch was taken
};

struct CPathWalk {
  std::vector<CReachedNode> reached;
  CWalkEnd end = kWalkEnds;
};

CPathWalk walkPath(const CPathNode* first, int32_t limit);
