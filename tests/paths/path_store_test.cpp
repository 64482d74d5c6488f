/*
 * Checks that the path store loads a chain of nodes from a file under Path/ on the first request
 * and hands out the same chain afterwards. The fixture initialises the store before each test and
 * releases it after, and its temp dir takes the path files the tests write. Lookups go through
 * getPath, and the tests then read the store's count, capacity and entries directly, along with
 * the script lines that a refused or useless file leaves behind.
 */
#include "paths/path_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths/path_node.h"
#include "platform/script/script.h"
#include "support/temp_dir.h"

namespace {

class PathStoreTest : public testing::Test {
 protected:
  void SetUp() override { pathStoreInit(store); }
  void TearDown() override { pathStoreRelease(store); }
  CPathStore store;
  TempDir dir;
};

TEST_F(PathStoreTest, StartsWith32EmptySlots) {
  EXPECT_EQ(store.capacity, 32);
  EXPECT_EQ(store.count, 0);
  EXPECT_EQ(store.entries.size(), 32u);
}

TEST_F(PathStoreTest, ReadsTheLowerCaseFileOnceForEverySpelling) {
  dir.write("Path/path25.path", "node\n\tx=88\nnode\n");
  CPathNode* first = getPath(store, "PATH25");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, 88.0);
  // With the file gone, the next two lookups can only be answered from the store, so the equal
  // pointers prove that nothing was read again.
  dir.remove("Path/path25.path");
  EXPECT_EQ(getPath(store, "path25"), first);
  EXPECT_EQ(getPath(store, "Path25"), first);
  EXPECT_EQ(store.count, 1);
  EXPECT_EQ(store.entries[0].name, "path25");
}

TEST_F(PathStoreTest, KeepsNothingForAPathThatDidNotLoad) {
  dir.write("Path/later.path", "// not yet\n");
  // The lookup asks for the lower-case file name, so where the file system tells case apart this
  // file is not found, even under its exact spelling.
  dir.write("Path/UPPER.path", "node\n");
  EXPECT_EQ(getPath(store, "later"), nullptr);
  EXPECT_EQ(getPath(store, "missing"), nullptr);
  EXPECT_EQ(getPath(store, "UPPER"), nullptr);
  EXPECT_EQ(store.count, 0);

  // The failed lookup left no entry, not even a null one, so the same name goes to the disk again
  // and now loads.
  dir.write("Path/later.path", "node\n");
  EXPECT_NE(getPath(store, "later"), nullptr);
  EXPECT_EQ(store.count, 1);
}

// A path file that is there but gives no path says so in one line, each time it is asked for;
// a missing one stays silent.
TEST_F(PathStoreTest, AFileThatGivesNoPathSaysWhy) {
  dir.write("Path/empty.path", "");
  dir.write("Path/nodeless.path", "\tx=4\n// no node\n");
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", {"Path/empty.path: the file is empty"}},
      {"nodeless", {"Path/nodeless.path: no node line"}},
      {"missing", {}},
  };
  for (const auto& c : cases) {
    scriptClearLines();
    EXPECT_EQ(getPath(store, c.name), nullptr) << c.name;
    EXPECT_EQ(getPath(store, c.name), nullptr) << c.name;
    // Failures are not remembered, so two lookups give the expected lines twice: one line becomes
    // two, and none stays none.
    std::vector<std::string> twice = c.lines;
    twice.insert(twice.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(scriptLines(), twice) << c.name;
  }
  EXPECT_EQ(store.count, 0);
}

TEST_F(PathStoreTest, DoublesItsCapacityTheMomentItFills) {
  std::vector<CPathNode*> firsts;
  for (int i = 0; i < 33; ++i) {
    const std::string name = "p" + std::to_string(i);
    dir.write("Path/" + name + ".path", "node\n\tname=" + std::to_string(i) + "\n");
    firsts.push_back(getPath(store, name));
    ASSERT_NE(firsts.back(), nullptr);
    EXPECT_EQ(store.count, i + 1);
    // Growth comes with the add that fills the last slot, not with the one after it: 31 paths
    // leave 32 slots, the 32nd path already makes it 64.
    EXPECT_EQ(store.capacity, i + 1 < 32 ? 32 : 64) << "after " << i + 1;
    EXPECT_GE(static_cast<int32_t>(store.entries.size()), store.capacity);
  }
  // Growing the table kept every chain it had handed out.
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(getPath(store, "p" + std::to_string(i)), firsts[i]);
    EXPECT_EQ(firsts[i]->name, i);
  }
}

TEST_F(PathStoreTest, ReleaseEmptiesTheStore) {
  dir.write("Path/a.path", "node\nnode\n");
  ASSERT_NE(getPath(store, "a"), nullptr);
  pathStoreRelease(store);
  EXPECT_EQ(store.capacity, 0);
  EXPECT_EQ(store.count, 0);
  EXPECT_TRUE(store.entries.empty());
}

TEST_F(PathStoreTest, ANameThatIsNotPlainLoadsNothingAndSaysSo) {
  dir.write("Path/inner.path", "node\n");
  // This is where Path/../outside.path leads, so the first case names a file that exists and must
  // still be refused.
  dir.write("outside.path", "node\n");
  const struct {
    std::string name, line;
  } cases[] = {
      {"../outside", "Path/../outside.path: not a plain name"},
      {"sub/inner", "Path/sub/inner.path: not a plain name"},
      {std::string("inner\0x", 7), "Path/inner\\x00x.path: not a plain name"},
  };
  for (const auto& c : cases) {
    scriptClearLines();
    EXPECT_EQ(getPath(store, c.name), nullptr) << c.line;
    EXPECT_EQ(scriptLines(), std::vector<std::string>{c.line});
  }
  EXPECT_EQ(store.count, 0);
}

}  // namespace
