/*
 * Tests the path file reader from single lines up to files on disk. readPathLine sorts a line into
 * node, attribute or ignored and splits it; applyPathAttribute writes one key into a node;
 * parsePath builds the linked chain and ties gates to their target nodes; loadPath does the same
 * for a named file. The chain belongs to the caller, so tests wrap it in a PathHolder, whose
 * destructor calls freePath. Most checks walk the chain as a vector in file order.
 */
#include "paths/path_node.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <vector>

#include "support/temp_dir.h"

namespace {

// Lists the nodes in next order without taking ownership; a null chain gives an empty vector. The
// pointers are good only until the chain is freed.
std::vector<const CPathNode*> chain(const CPathNode* first) {
  std::vector<const CPathNode*> nodes;
  for (; first; first = first->next) nodes.push_back(first);
  return nodes;
}

// Frees the chain at the end of a test, whatever it checked.
struct PathHolder {
  explicit PathHolder(CPathNode* first_) : first(first_) {}
  ~PathHolder() { freePath(first); }
  CPathNode* first;
};

// Only the first four characters decide, so "nodes" starts a node too. They must stand at the very
// start of the line: a space, tab or # before them makes it no node line.
TEST(ParsePath, NodeLinesStartNodesWhateverTheirCase) {
  const struct {
    const char* text;
    size_t nodes;
  } cases[] = {
      {"node\nNODE\nNode 7\nnodes\n", 4},
      {"nod\n node\n\tnode\n#node\nno de\n", 0},
      {"", 0},
      {"\tx=5\n// only comments\n", 0},
      {"node\r\nnode\r\n", 2},
  };
  for (const auto& c : cases) {
    PathHolder path(parsePath(c.text));
    // PrintToString escapes the tabs and line ends, so the failing text stays readable on one
    // line.
    EXPECT_EQ(chain(path.first).size(), c.nodes) << testing::PrintToString(c.text);
  }
}

TEST(ParsePath, ANewNodeHasTheDefaults) {
  PathHolder path(parsePath("node\n"));
  ASSERT_NE(path.first, nullptr);
  const CPathNode& n = *path.first;
  EXPECT_EQ(n.x, 0.0);
  EXPECT_EQ(n.y, 0.0);
  EXPECT_EQ(n.name, 0);
  EXPECT_EQ(n.fire, 0);
  // -1 means no gate. Zero would not do as the default, since a gate of 0 is open to a negative
  // branch variable.
  EXPECT_EQ(n.altgate, -1);
  EXPECT_EQ(n.altnext, 0);
  EXPECT_EQ(n.altNode, nullptr);
  EXPECT_EQ(n.next, nullptr);
  EXPECT_EQ(n.setBranchVar, 0);
  EXPECT_EQ(n.incBranchVar, 0);
  EXPECT_EQ(n.branchValue, 0);
}

// One attribute line under one node, and what it leaves in the node.
struct AttributeCase {
  const char* line;
  // These starting values are those of a new node, so a case names only what its line changes, and
  // a case with no field set expects the line to be ignored.
  double x = 0.0, y = 0.0;
  int32_t name = 0, fire = 0, altgate = -1, altnext = 0;
  int32_t setBranchVar = 0, incBranchVar = 0, branchValue = 0;
};

// Numbers are rounded down, not toward zero: 2.9 gives 2, -2.5 gives -3. A comment is cut off
// without trimming again, so "true // c" leaves "true " with its space, which does not count as
// true, while "true//c" does. An attribute must begin with a tab; four spaces are not enough.
TEST(ParsePath, AttributeLinesSetTheLatestNode) {
  const AttributeCase cases[] = {
      {.line = "\tx=12.5 // c", .x = 12.5},
      {.line = "\t  X  =  -7  ", .x = -7.0},
      {.line = "\ty=1//2", .y = 1.0},
      {.line = "\tY=abc", .y = 0.0},
      {.line = "\tname=2.9", .name = 2},
      {.line = "\tname=-2.5", .name = -3},
      {.line = "\tfire=true", .fire = -1},
      {.line = "\tFIRE = TRUE", .fire = -1},
      {.line = "\tfire=true // c", .fire = 0},
      {.line = "\tfire=true//c", .fire = -1},
      {.line = "\tfire=yes", .fire = 0},
      {.line = "\tfire", .fire = 0},
      {.line = "\taltgate=-0.5", .altgate = -1},
      {.line = "\taltgate=3", .altgate = 3},
      {.line = "\taltnext=4.7", .altnext = 4},
      {.line = "\tsetbranchvar=2", .setBranchVar = -1, .branchValue = 2},
      {.line = "\tIncBranchVar=-1.5", .incBranchVar = -1, .branchValue = -2},
      {.line = "    x=5"},
      {.line = "\tcolour=red"},
      {.line = "\tx=1\r", .x = 1.0},
  };
  // Every field is compared in each case, so a line that spills into a second field is caught as
  // well.
  for (const auto& c : cases) {
    PathHolder path(parsePath(std::string("node\n") + c.line + "\n"));
    ASSERT_NE(path.first, nullptr) << c.line;
    const CPathNode& n = *path.first;
    EXPECT_EQ(n.x, c.x) << c.line;
    EXPECT_EQ(n.y, c.y) << c.line;
    EXPECT_EQ(n.name, c.name) << c.line;
    EXPECT_EQ(n.fire, c.fire) << c.line;
    EXPECT_EQ(n.altgate, c.altgate) << c.line;
    EXPECT_EQ(n.altnext, c.altnext) << c.line;
    EXPECT_EQ(n.setBranchVar, c.setBranchVar) << c.line;
    EXPECT_EQ(n.incBranchVar, c.incBranchVar) << c.line;
    EXPECT_EQ(n.branchValue, c.branchValue) << c.line;
  }
}

// The x=99 comes before any node and is dropped. Blank lines and comments do not end a node. Both
// branch keys set their own flag but write the same branchValue, so the later 1 replaces the 4.
TEST(ParsePath, AttributesBelongToTheNodeAboveThemAndTheLastRepeatWins) {
  PathHolder path(
      parsePath("\tx=99\nnode\n\tx=1\n\tx=2\n\n// between\nnode\n\ty=3\n\tsetbranchvar=4\n"
                "\tincbranchvar=1\n"));
  const auto nodes = chain(path.first);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->x, 2.0);
  EXPECT_EQ(nodes[0]->y, 0.0);
  EXPECT_EQ(nodes[1]->x, 0.0);
  EXPECT_EQ(nodes[1]->y, 3.0);
  EXPECT_EQ(nodes[1]->setBranchVar, -1);
  EXPECT_EQ(nodes[1]->incBranchVar, -1);
  EXPECT_EQ(nodes[1]->branchValue, 1);
}

TEST(ParsePath, BranchTargetsResolveToTheFirstNodeOfThatName) {
  PathHolder path(
      parsePath("node\n\tname=5\nnode\n\tname=5\n"
                "node\n\tname=1\n\taltgate=2\n\taltnext=5\n"  // two nodes named 5: the first
                "node\n\taltgate=0\n\taltnext=9\n"            // no node 9
                "node\n\taltnext=1\n"));                      // no gate, no branch
  const auto nodes = chain(path.first);
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[2]->altNode, nodes[0]);
  EXPECT_EQ(nodes[3]->altNode, nullptr);
  // Node 1 does exist, but without a gate the target is not looked up.
  EXPECT_EQ(nodes[4]->altNode, nullptr);
  EXPECT_EQ(findNode(path.first, 5), nodes[0]);
  EXPECT_EQ(findNode(path.first, 1), nodes[2]);
  // A node without a name has name 0, so searching for 0 finds the first unnamed node.
  EXPECT_EQ(findNode(path.first, 0), nodes[3]);
  EXPECT_EQ(findNode(path.first, 9), nullptr);
  EXPECT_EQ(findNode(nullptr, 0), nullptr);
}

TEST(ReadPathLine, TakesEachLineAsTheReaderDoes) {
  const struct {
    const char* line;
    CPathLineKind kind;
    const char* key;
    const char* value;
    const char* uncut;
  } cases[] = {
      {"node", kPathNodeLine, "", "", ""},
      {"NODE 7 // the turn", kPathNodeLine, "", "", ""},
      {"\tX = 12.5 ", kPathAttributeLine, "x", "12.5", "12.5"},
      {"\tfire=TRUE // shoots", kPathAttributeLine, "fire", "true ", "true // shoots"},
      {"\ty=40//low", kPathAttributeLine, "y", "40", "40//low"},
      {"\t=5", kPathAttributeLine, "", "5", "5"},
      {"\tAlt Next=2=3", kPathAttributeLine, "alt next", "2=3", "2=3"},
      {"    x=5", kPathIgnoredLine, "", "", ""},
      {"\tthe turn", kPathIgnoredLine, "", "", ""},
      {"// x=5", kPathIgnoredLine, "", "", ""},
      {"", kPathIgnoredLine, "", "", ""},
  };
  // The key is split off at the first =, trimmed and put in lower case, but spaces inside it stay,
  // as in "alt next". uncut is the value before the comment is removed, already in lower case;
  // value is the part before the //. A tabbed line without = is ignored.
  for (const auto& c : cases) {
    const CPathLine read = readPathLine(c.line);
    EXPECT_EQ(read.kind, c.kind) << c.line;
    EXPECT_EQ(read.key, c.key) << c.line;
    EXPECT_EQ(read.value, c.value) << c.line;
    EXPECT_EQ(read.uncut, c.uncut) << c.line;
  }
}

TEST(PathKeyIndex, KnowsExactlyTheKeysThatChangeANode) {
  // The order is part of the test: pathKeyIndex must return each key's position in this list.
  const char* known[] = {"name",         "x",       "y",      "fire", "setbranchvar",
                         "incbranchvar", "altgate", "altnext"};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(pathKeyIndex(known[i]), i) << known[i];
    CPathNode node;
    // Two nodes are needed because no single value shows every key: "3" leaves fire at 0, and
    // "true" is no number.
    applyPathAttribute(node, known[i], "true");
    CPathNode numbered;
    applyPathAttribute(numbered, known[i], "3");
    const CPathNode fresh;
    const bool changed = node.fire != fresh.fire || numbered.x != fresh.x ||
                         numbered.y != fresh.y || numbered.name != fresh.name ||
                         numbered.altgate != fresh.altgate || numbered.altnext != fresh.altnext ||
                         numbered.setBranchVar != fresh.setBranchVar ||
                         numbered.incBranchVar != fresh.incBranchVar;
    EXPECT_TRUE(changed) << known[i];
  }
  // Keys are expected in lower case here, as readPathLine delivers them, so a capital X is
  // unknown.
  for (const char* other : {"X", "alt_next", "firing", "", "names"}) {
    EXPECT_EQ(pathKeyIndex(other), -1) << other;
    CPathNode node;
    applyPathAttribute(node, other, "3");
    applyPathAttribute(node, other, "true");
    const CPathNode fresh;
    EXPECT_TRUE(node.x == fresh.x && node.y == fresh.y && node.name == fresh.name &&
                node.fire == fresh.fire && node.altgate == fresh.altgate &&
                node.altnext == fresh.altnext && node.setBranchVar == fresh.setBranchVar &&
                node.incBranchVar == fresh.incBranchVar && node.branchValue == fresh.branchValue)
        << other;
  }
}

TEST(LoadPath, ReadsTheFileOfThatNameAsGiven) {
  TempDir dir;
  // The file ends its lines with \r\n and has no line end after the last node, which must still
  // count.
  dir.write("Path/loop.path", "node\r\n\tx=4\r\nnode");
  dir.write("Path/Caps.path", "node\n");
  {
    PathHolder path(loadPath("loop"));
    const auto nodes = chain(path.first);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->x, 4.0);
  }
  PathHolder caps(loadPath("Caps"));
  EXPECT_NE(caps.first, nullptr);
  // The name is used with its case unchanged, so this relies on a file system that tells Caps from
  // caps.
  EXPECT_EQ(loadPath("caps"), nullptr);
  EXPECT_EQ(loadPath("missing"), nullptr);
  EXPECT_EQ(loadPath("LOOP"), nullptr);
}

// A large path made by the test: every gate finds its target through the index, the first node
// of each name, in one pass.
TEST(ParsePath, ALargeGatedPathResolvesEveryBranch) {
  // Names are i / 2, so each is carried by two neighbouring nodes and the first node of name t is
  // number 2 * t. Node 0 branches to name 3, which is node 6. The last node, 199999, gets 100003 %
  // 100000 = 3 and also goes to node 6, so targets lie both ahead and behind. Searching the chain
  // afresh for every gate would take billions of steps.
  const int32_t count = 200000;
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    text += "node\n\tname=" + std::to_string(i / 2) +
            "\n\taltgate=1\n\taltnext=" + std::to_string((i + 7) / 2 % (count / 2)) + "\n";
  }
  PathHolder path(parsePath(text));
  const auto nodes = chain(path.first);
  ASSERT_EQ(nodes.size(), static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t target = (i + 7) / 2 % (count / 2);
    // ASSERT stops at the first wrong branch instead of reporting up to 200000 of them.
    ASSERT_EQ(nodes[i]->altNode, nodes[2 * target]) << i;
  }
}

TEST(LoadPath, AFifoOrAFolderIsNoPath) {
  TempDir dir;
  // Writing any file here creates the Path folder that the next two calls need.
  dir.write("Path/keep.txt", "");
  // An ordinary blocking open of a FIFO for reading waits for a writer, and none comes here, so a
  // loader that tried it would hang instead of returning null.
  ASSERT_EQ(mkfifo("Path/pipe.path", 0600), 0);
  std::filesystem::create_directory("Path/folder.path");
  EXPECT_EQ(loadPath("pipe"), nullptr);
  EXPECT_EQ(loadPath("folder"), nullptr);
}

}  // namespace
