/*
 * Moves a path walker along parsed paths by calling arriveAtNode and inspecting the walker
 * afterwards. Each call takes time off arrivalTimer; when it runs out, the node's fire order is
 * copied to fireRequest, the branch is decided from branchVar, and the timer is set for the next
 * node. The walker only points into the chain, so the PathHolder must live as long as it is in
 * use. A null targetNode means the path is finished.
 */
#include "paths/path_follower.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/pairs.h"

namespace {

// The speed must not be zero, because flight time is distance divided by maxVelocity.
struct Follower : CPathWalker {
  Follower() { maxVelocity = 100.0; }
};

// Frees the chain when the test ends, also when an ASSERT returns early. Do not copy it: two
// holders would free the same chain twice.
struct PathHolder {
  explicit PathHolder(CPathNode* first_) : first(first_) {}
  ~PathHolder() { freePath(first); }
  CPathNode* first;
};

// Node 3 sends the walker back to node 2 while branchVar is below 3, adding 1 each time; with 3
// reached it falls through to node 4.
constexpr char kLoop[] =
    "node\n\tname=1\n\tx=88\n\ty=-16\n"
    "node\n\tname=2\n\tx=88\n\ty=100\n\tfire=true\n"
    "node\n\tname=3\n\tx=40\n\ty=160\n\taltgate=3\n\taltnext=2\n\tincbranchvar=1\n"
    "node\n\tname=4\n\tx=88\n\ty=280\n";

TEST(ArriveAtNode, FliesTheLoopFourTimesThenLeaves) {
  PathHolder path(parsePath(kLoop));
  Follower f;
  f.targetNode = path.first;
  f.size = {16, 16};

  struct Reached {
    int32_t name;
    int32_t fire;
    int32_t branchVar;
    bool operator==(const Reached&) const = default;
  };
  std::vector<Reached> reached;
  // Ten reaches finish the path; the limit of 20 keeps a gate that never closes from hanging the
  // test.
  for (int update = 0; update < 20 && f.targetNode; ++update) {
    // Fly there: the follower's centre is on the node when its time runs out.
    const CPathNode* heading = f.targetNode;
    f.pos = {heading->x - f.size.x / 2.0, heading->y - f.size.y / 2.0};
    // Passing the timer itself as the time step brings it to exactly zero, so every call reaches a
    // node.
    arriveAtNode(f, f.arrivalTimer);
    ASSERT_NE(f.targetNode, heading);
    reached.push_back({heading->name, f.fireRequest, f.branchVar});
    // The next node takes the time of a straight flight at full speed, plus a tenth.
    if (f.targetNode) {
      const double dx = f.targetNode->x - heading->x;
      const double dy = f.targetNode->y - heading->y;
      // From node 1 to node 2 is 116 pixels, so at speed 100 the timer is 1.16 * 1.1 = 1.276 s.
      EXPECT_DOUBLE_EQ(f.arrivalTimer, std::sqrt(dx * dx + dy * dy) / f.maxVelocity * 1.1);
    }
  }
  const std::vector<Reached> expected = {
      {1, 0, 0},  {2, -1, 0}, {3, 0, 1},  {2, -1, 1}, {3, 0, 2},
      {2, -1, 2}, {3, 0, 3},  {2, -1, 3}, {3, 0, 3},  {4, 0, 3},
  };
  EXPECT_EQ(reached.size(), expected.size());
  for (size_t i = 0; i < reached.size() && i < expected.size(); ++i) {
    EXPECT_TRUE(reached[i] == expected[i])
        << "reach " << i << ": node " << reached[i].name << " fire " << reached[i].fire << " var "
        << reached[i].branchVar;
  }
  EXPECT_EQ(f.targetNode, nullptr);
  arriveAtNode(f, 1.0);  // a finished path stays finished
  EXPECT_EQ(f.targetNode, nullptr);
}

TEST(ArriveAtNode, ReachesANodeWhenTheTimerRunsOutFromTheOffsetCentre) {
  PathHolder path(parsePath("node\nnode\n\tx=10\n\ty=30\n\tfire=true\n"));
  Follower f;
  f.targetNode = path.first;
  f.pos = {10, 20};
  f.size = {4, 6};         // centre (12, 23)
  f.pathOffset = {5, -3};  // second node at (15, 27): 5 pixels away
  f.maxVelocity = 10.0;
  // Starts as if a shot were ordered, to show that reaching a node without fire clears the
  // request.
  f.fireRequest = -1;

  arriveAtNode(f, 0.0);
  ASSERT_EQ(f.targetNode, path.first->next);
  EXPECT_EQ(f.fireRequest, 0);  // the first node ordered no shot
  EXPECT_DOUBLE_EQ(f.arrivalTimer, 0.55);

  // Of the 0.55 s, 0.05 remain after this call and 0.01 after the next, so only the 0.02 step
  // arrives.
  arriveAtNode(f, 0.5);
  EXPECT_EQ(f.targetNode, path.first->next);
  arriveAtNode(f, 0.04);
  EXPECT_EQ(f.targetNode, path.first->next);
  EXPECT_EQ(f.fireRequest, 0);
  arriveAtNode(f, 0.02);
  EXPECT_EQ(f.targetNode, nullptr);
  EXPECT_EQ(f.fireRequest, -1);
}

TEST(ArriveAtNode, ReachesAtMostOneNodePerUpdate) {
  PathHolder path(parsePath("node\nnode\nnode\n"));
  Follower f;
  f.targetNode = path.first;
  // The time left over is dropped, not spent on the nodes that follow, even though all three lie
  // at the same point.
  arriveAtNode(f, 1000.0);
  EXPECT_EQ(f.targetNode, path.first->next);
}

TEST(ArriveAtNode, TakesTheBranchOnlyWhileTheVariableIsBelowTheGate) {
  const struct {
    const char* attributes;  // of node 1, whose branch leads to node 3 and next is node 2
    int32_t branchVar;
    bool taken;
    int32_t branchVarAfter;
  } cases[] = {
      {"\tsetbranchvar=4\n", 0, false, 0},
      {"\tincbranchvar=4\n", 0, false, 0},
      {"\taltgate=0\n\tincbranchvar=1\n", 0, false, 0},
      {"\taltgate=0\n\tincbranchvar=1\n", 5, false, 5},
      {"\taltgate=0\n\tincbranchvar=1\n", -1, true, 0},
      {"\taltgate=3\n\tincbranchvar=1\n", 2, true, 3},
      {"\taltgate=3\n\tincbranchvar=1\n", 3, false, 3},
      {"\taltgate=-0.5\n\tsetbranchvar=1\n", -9, false, -9},
      {"\taltgate=5\n\tsetbranchvar=4\n\tincbranchvar=1\n", 2, true, 1},
      {"\taltgate=5\n\tincbranchvar=1\n\tsetbranchvar=4\n", 2, true, 4},
      {"\taltgate=5\n", 2, true, 2},
      {"\taltgate=5\n\tincbranchvar=-2000000000\n", -2000000000, true, INT32_MIN},
      {"\taltgate=2147483647\n\tincbranchvar=2000000000\n", 2147483000, true, INT32_MAX},
  };
  // A negative gate never branches: -0.5 is stored as -1, and even -9 does not pass it. When both
  // set and inc are given they share one value, the last written, and set decides: with 4 then 1
  // the variable becomes 1. A branch not taken leaves the variable alone, and sums stop at the
  // ends of the int32_t range.
  for (const auto& c : cases) {
    PathHolder path(parsePath(std::string("node\n\tname=1\n\taltnext=3\n") + c.attributes +
                              "node\n\tname=2\nnode\n\tname=3\n"));
    const CPathNode* second = path.first->next;
    Follower f;
    f.targetNode = path.first;
    f.branchVar = c.branchVar;
    arriveAtNode(f, 0.0);
    EXPECT_EQ(f.targetNode, c.taken ? second->next : second) << c.attributes << c.branchVar;
    EXPECT_EQ(f.branchVar, c.branchVarAfter) << c.attributes << c.branchVar;
  }
}

TEST(ArriveAtNode, ABranchToNoNodeFinishesThePath) {
  PathHolder path(parsePath("node\n\taltgate=1\n\taltnext=7\nnode\n"));
  Follower f;
  f.targetNode = path.first;
  // The gate is open, as 0 is below 1, but no node is named 7. The walker takes the empty branch
  // instead of going on to the next node.
  arriveAtNode(f, 0.0);
  EXPECT_EQ(f.targetNode, nullptr);
}

}  // namespace
