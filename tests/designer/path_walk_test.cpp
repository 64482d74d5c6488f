/*
 * Runs walkPath over small paths built from text and compares the node names reached, and the way
 * the walk ended, with a table. The cases cover ending, looping, hitting the limit and
 * overflowing.
 */
#include "path_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A path of nodes named 1, 2, ... in file order, each with the attributes given.
std::string pathOf(const std::vector<std::string>& nodes) {
  std::string text;
  for (size_t i = 0; i < nodes.size(); ++i) {
    text += "node\n\tname=" + std::to_string(i + 1) + "\n" + nodes[i];
  }
  return text;
}

TEST(WalkPath, ReachesTheNodesInTheOrderEveryFollowerDoes) {
  // In the first case node 3 sends the walk back while the variable is 0, 1 and 2, and on at 3. In
  // the last, the second visit would add 2000000000 to 2000000000, past the int32_t maximum, so
  // the walk stops there.
  const struct {
    const char* what;
    std::vector<std::string> nodes;
    int32_t limit;
    std::vector<int32_t> reached;
    CWalkEnd end;
  } cases[] = {
      {"a loop flown four times",
       {"", "", "\taltgate=3\n\taltnext=2\n\tincbranchvar=1\n", ""},
       100,
       {1, 2, 3, 2, 3, 2, 3, 2, 3, 4},
       kWalkEnds},
      {"a set lifts the variable past the gate",
       {"", "\taltgate=1\n\taltnext=1\n\tsetbranchvar=5\n", ""},
       100,
       {1, 2, 1, 2, 3},
       kWalkEnds},
      {"a branch that changes nothing comes round for ever",
       {"", "\taltgate=1\n\taltnext=1\n", ""},
       100,
       {1, 2, 1},
       kWalkLoops},
      {"a branch to no node ends the path",
       {"", "\taltgate=1\n\taltnext=9\n", ""},
       100,
       {1, 2},
       kWalkEnds},
      {"a gate far off is not reached within the limit",
       {"\taltgate=2000000000\n\taltnext=1\n\tincbranchvar=1\n"},
       5,
       {1, 1, 1, 1, 1},
       kWalkTooLong},
      {"the variable would wrap",
       {"\taltgate=2147483647\n\taltnext=1\n\tincbranchvar=2000000000\n"},
       100,
       {1, 1},
       kWalkOverflows},
  };
  for (const auto& c : cases) {
    CPathNode* first = parsePath(pathOf(c.nodes));
    const CPathWalk walk = walkPath(first, c.limit);
    std::vector<int32_t> names;
    // The walk points into the path, so names are copied out before freePath.
    for (const CReachedNode& r : walk.reached) names.push_back(r.node->name);
    EXPECT_EQ(names, c.reached) << c.what;
    EXPECT_EQ(walk.end, c.end) << c.what;
    freePath(first);
  }
}

}  // namespace
