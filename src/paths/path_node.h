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

// How the reader takes one line of a path file.
enum CPathLineKind : int32_t {
  kPathNodeLine,       // starts a node: "node", any case, then anything
  kPathAttributeLine,  // TAB, key, "=", value: applies to the latest node, if there is one yet
  kPathIgnoredLine,    // anything else, a TAB line without "=" included
};

struct CPathLine {
  CPathLineKind kind = kPathIgnoredLine;
  std::string key;    // attribute lines: trimmed, lower case
  std::string value;  // attribute lines: trimmed, lower case and cut before the first "//"
  std::string uncut;  // attribute lines: the value before that cut
};

CPathLine readPathLine(const std::string& line);

// What the value of an attribute is, for the tools that explain a path file.
enum CPathKeyKind : int32_t {
  kPathNumberKey,  // read with textToNumber
  kPathFlagKey,    // on when it is "true", off for anything else
};

// One row an attribute key: its name, its kind and what it does to a node.
struct CPathKey {
  const char* key;  // lower case
  CPathKeyKind kind;
  void (*apply)(CPathNode& node, const std::string& value);
};

// Which attribute key (lower case, as readPathLine gives it) the reader knows: 0 to 7 for "name",
// "x", "y", "fire", "setbranchvar", "incbranchvar", "altgate", "altnext"; -1 for any other.
int32_t pathKeyIndex(const std::string& key);
// The row of that key, or null for a key the reader does not know.
const CPathKey* findPathKey(const std::string& key);
// What an attribute does to a node; a key the reader does not know changes nothing.
void applyPathAttribute(CPathNode& node, const std::string& key, const std::string& value);

// Reads "Path/" + name + ".path" (name used as given). The first node, or null when the file
// cannot be read or holds no node line; *why, when asked for, then says why (empty for a file
// that is not there).
CPathNode* loadPath(const std::string& name, std::string* why = nullptr);
// Reads a path from text already in memory, as loadPath reads a file.
CPathNode* parsePath(const std::string& text);
void freePath(CPathNode* first);
// The first node of the chain whose name equals the number.
CPathNode* findNode(CPathNode* first, int32_t number);
