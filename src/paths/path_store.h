#pragma once
// Every flight path of a game cycle, loaded once by lower-case name.
//
// The store owns the nodes; getPath lends the first one out, read-only, to every enemy that
// flies it, until pathStoreRelease at the end of the cycle. A follower never frees a node.

#include <cstdint>
#include <string>
#include <vector>

struct CPathNode;

struct CPathEntry {
  std::string name;  // lower case
  CPathNode* firstNode = nullptr;
};

struct CPathStore {
  int32_t capacity = 0;
  int32_t count = 0;
  std::vector<CPathEntry> entries;
};

void pathStoreInit(CPathStore& store);
void pathStoreRelease(CPathStore& store);
// "Path/" + lower-case name + ".path", read on first use; null (and nothing kept) when it does
// not load.
CPathNode* getPath(CPathStore& store, const std::string& name);
