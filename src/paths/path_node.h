#pragma once
// Flight paths: chains of waypoints read from "Path/" files. Nodes are read-only once loaded
// and shared by every follower.

#include <cstdint>
#include <string>

struct CPathNode {
  double x = 0.0;
  double y = 0.0;
  int32_t name = 0;      // target of altnext; need not be unique or in order
  int32_t fire = 0;      // -1: the follower fires once on reaching it
  int32_t altgate = -1;  // -1: no branch
  int32_t altnext = 0;
  CPathNode* altNode = nullptr;  // resolved from altnext after reading
  CPathNode* next = nullptr;
  int32_t setBranchVar = 0;
  int32_t incBranchVar = 0;
  int32_t branchValue = 0;  // shared by set and inc: the later key gives it
};

// Reads "Path/" + name + ".path" (name used as given). The first node, or null when the file
// cannot be read or holds no node line.
CPathNode* loadPath(const std::string& name);
// Reads a path from text already in memory, as loadPath reads a file.
CPathNode* parsePath(const std::string& text);
void freePath(CPathNode* first);
// The first node of the chain whose name equals the number.
CPathNode* findNode(CPathNode* first, int32_t number);
