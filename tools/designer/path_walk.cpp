/*
 * Steps through a path with the game's arriveAtNode and records each node reached, the branch
 * variable on arrival and why the walk stopped. The checks for the limit, a repeat and an overflow
 * come before each step, so a step that fails one is not taken.
 */
#include "path_walk.h"

#include <limits>
#include <set>
#include <utility>

#include "base/pairs.h"
#include "paths/path_follower.h"

namespace {

bool takesBranch(const CPathNode& node, int32_t branchVar) {
  return node.altgate >= 0 && branchVar < node.altgate;
}

// Only a branch that adds can overflow. The sum is made in 64 bits, where 2147483647 + 1 does not
// wrap.
bool overflows(const CPathNode& node, int32_t branchVar) {
  if (!takesBranch(node, branchVar) || node.setBranchVar == -1 || node.incBranchVar != -1) {
    return false;
  }
  const int64_t sum = int64_t{branchVar} + node.branchValue;
  return sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min();
}

}  // namespace

CPathWalk walkPath(const CPathNode* first, int32_t limit) {
  CPathWalk walk;
  CPathWalker walker;
  walker.targetNode = first;
  std::set<std::pair<const CPathNode*, int32_t>> states;
  // An infinite frame reaches the target in every step, however far it is.
  const double always = std::numeric_limits<double>::infinity();
  while (walker.targetNode) {
    const CPathNode* node = walker.targetNode;
    if (static_cast<int32_t>(walk.reached.size()) >= limit) {
      walk.end = kWalkTooLong;
      return walk;
    }
    // The same node with another variable may still lead out; only a repeated pair proves a loop.
    if (!states.emplace(node, walker.branchVar).second) {
      walk.reached.push_back(CReachedNode{node, walker.branchVar, 0});
      walk.end = kWalkLoops;
      return walk;
    }
    if (overflows(*node, walker.branchVar)) {
      walk.reached.push_back(CReachedNode{node, walker.branchVar, 0});
      walk.end = kWalkOverflows;
      return walk;
    }
    // Read before arriveAtNode, which may change the variable.
    const int32_t branched = takesBranch(*node, walker.branchVar) ? -1 : 0;
    walk.reached.push_back(CReachedNode{node, walker.branchVar, branched});
    arriveAtNode(walker, always);
  }
  walk.end = kWalkEnds;
  return walk;
}
