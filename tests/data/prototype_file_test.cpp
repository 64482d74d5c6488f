/*
 * Tests the generic loader that turns a TAB-separated file under Data into a linked table of
 * records. A small record type stands in for the game's own: its setter logs each key and value it
 * is handed, and its make and destroy functions count their calls. The tests write a file, load it
 * and compare the logs, while the teardown clears the table and checks that as many records were
 * destroyed as made. The loader returns -1 when the file could be read, even if it yields no
 * records, and 0 when it could not.
 */
#include "data/prototype_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <vector>

#include "data/class_registry.h"
#include "game/game.h"
#include "support/temp_dir.h"

namespace {

// A record that remembers every (key, value) pair its setter was handed, in order.
struct Probe {
  std::string name;
  // Pairs are joined as key=value; so one string shows order, repeats and empty fields: a row "x",
  // "A", "" under "s", "name", "" gives "s=x;name=A;=;".
  std::string seen;
};

// Both counters are globals because the record functions are plain functions without a context
// argument; SetUp resets them for each test.
int made = 0;
int destroyed = 0;

int32_t probeSetter(CGame&, void* record, const std::string& key, const std::string& value) {
  auto* probe = static_cast<Probe*>(record);
  probe->seen += key + "=" + value + ";";
  // Keys arrive as the header spells them, so a NAME column sets the name only because the key is
  // lowered here.
  if (lowerCase(key) == "name") probe->name = value;
  return -1;
}

// The loader sees records as void pointers and works on them through these three functions: make
// one, read its name, destroy one.
const CRecordClass kProbeClass = {
    [] {
      ++made;
      return static_cast<void*>(new Probe());
    },
    [](const void* record) -> const std::string& {
      return static_cast<const Probe*>(record)->name;
    },
    [](void* record) {
      ++destroyed;
      // The cast back is needed, because deleting a void pointer would not run the destructor that
      // frees the strings.
      delete static_cast<Probe*>(record);
    },
};

class PrototypeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    made = destroyed = 0;
    // The registry is a single entry owned by the fixture, so it must not be passed to
    // freeClassRegistry.
    game.classRegistry = &probeClass;
  }
  void TearDown() override {
    // The table has to be cleared before the counts are compared, since the records it still holds
    // are not yet destroyed.
    clearPrototypeTable(table);
    EXPECT_EQ(made, destroyed);
    // The entry dies with the fixture, so the shared game must not keep pointing at it.
    game.classRegistry = nullptr;
  }

  // The records of the table as (node name, pairs seen).
  std::vector<std::pair<std::string, std::string>> records() const {
    std::vector<std::pair<std::string, std::string>> result;
    for (const CPrototypeNode* node = table; node; node = node->next) {
      // The name comes from the node and the pairs from the record, so a node joined to the wrong
      // record would show.
      result.emplace_back(node->name, static_cast<const Probe*>(node->record)->seen);
    }
    return result;
  }

  CClassEntry probeClass{"CPROBE", probeSetter, nullptr};
  TempDir dir;
  // The loader changes this head pointer; it must start as null or hold a valid table, because a
  // load first empties it.
  CPrototypeNode* table = nullptr;
};

using Records = std::vector<std::pair<std::string, std::string>>;

TEST_F(PrototypeFileTest, ReadsTheFileByteForByte) {
  const std::string longName(100000, 'n');
  const struct {
    const char* what;
    // A std::string can hold NUL bytes, provided a length is given. In the 17-byte case the value
    // A, NUL, B is kept whole, and the next line starts with NUL instead of x, so its row stays
    // off.
    std::string bytes;
    // Only the first character of a row switches it on: "xx" is read, while " xD" starts with a
    // space and is skipped. The switch column is still handed to the setter like the others, hence
    // the leading "s=x;".
    Records records;
  } cases[] = {
      {"a header starting with x is still the header",
       "xname\tname\nx\tGun\n",
       {{"Gun", "xname=x;name=Gun;"}}},
      {"only a lower-case x switches a row on",
       "s\tname\nX\tA\nx\tB\n-\tC\n\n xD\tD\nxx\tE",
       {{"B", "s=x;name=B;"}, {"E", "s=xx;name=E;"}}},
      {"a trailing TAB adds an empty field",
       "s\tname\t\nx\tA\t\nx\tB\nx\tC\t",
       {{"A", "s=x;name=A;=;"}, {"C", "s=x;name=C;=;"}}},
      {"rows of the wrong field count are dropped",
       "s\tname\tv\nx\tA\nx\tB\t1\nx\tC\t1\t2\n",
       {{"B", "s=x;name=B;v=1;"}}},
      {"spaces and case are kept in values",
       "s\tNAME\tv\nx\t Gun \tAbC \n",
       {{" Gun ", "s=x;NAME= Gun ;v=AbC ;"}}},
      {"CR LF ends lines, a lone CR does not",
       "s\tname\r\nx\tA\r\nx\tB\rC\r\nx\tD",
       {{"A", "s=x;name=A;"}, {"B\rC", "s=x;name=B\rC;"}, {"D", "s=x;name=D;"}}},
      {"NUL bytes are ordinary bytes",
       std::string("s\tname\nx\tA\0B\n\0x\tC\n", 17),
       {{std::string("A\0B", 3), std::string("s=x;name=A\0B;", 13)}}},
      {"a line longer than any buffer",
       "s\tname\nx\t" + longName + "\n",
       {{longName, "s=x;name=" + longName + ";"}}},
      {"a byte-order mark is not part of the first key",
       "\xEF\xBB\xBFs\tname\nx\tA\n",
       {{"A", "s=x;name=A;"}}},
      {"a row without a name column gets an empty name", "s\tv\nx\t1\n", {{"", "s=x;v=1;"}}},
  };
  for (const auto& c : cases) {
    dir.write("Data/probe.txt", c.bytes);
    EXPECT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass), -1) << c.what;
    // The table is not cleared between cases, so rows left over from the case before would show
    // here too.
    EXPECT_EQ(records(), c.records) << c.what;
  }
}

TEST_F(PrototypeFileTest, FilesWithoutRecordsStillRead) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an empty file", ""},
      {"a header only", "x\tname\n"},
      {"six header fields, five in each row", "x\ta\tb\tc\td\te\nx\t1\t2\t3\t4\nx\t1\t2\t3\t4"},
      {"NUL bytes only", std::string(64, '\0')},
      {"rows that are all switched off", "x\tname\nX\tA\n-\tB\n"},
  };
  for (const auto& c : cases) {
    dir.write("Data/probe.txt", c.bytes);
    EXPECT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass), -1) << c.what;
    // Reading succeeded, but the table must be truly empty and not hold a node without a record.
    EXPECT_EQ(table, nullptr) << c.what;
  }
  // Every row that was made for a wrong field count was destroyed again.
  EXPECT_EQ(made, 2);
  // Both come from the case with six header fields and two rows of five. Rows that are switched
  // off make no record at all.
  EXPECT_EQ(destroyed, 2);
}

TEST_F(PrototypeFileTest, ALoadReplacesWhatTheTableHeld) {
  dir.write("Data/probe.txt", "x\tname\nx\tA\nx\tA\n");
  ASSERT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass), -1);
  // Without emptying the table first, this second load would leave four nodes instead of two.
  ASSERT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass), -1);
  EXPECT_EQ(records(), (Records{{"A", "x=x;name=A;"}, {"A", "x=x;name=A;"}}));

  // A failed load empties the table as well, so old records never pass for the contents of the
  // missing file.
  EXPECT_EQ(loadPrototypeFile(game, table, "missing", "CPROBE", kProbeClass), 0);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(made, destroyed);
}

TEST_F(PrototypeFileTest, AnUnregisteredTagKeepsEveryRowWithItsDefaults) {
  dir.write("Data/probe.txt", "x\tname\nx\tA\nx\tB\n");
  // hasClass is exact: the lower-case tag runs no setter.
  EXPECT_EQ(loadPrototypeFile(game, table, "probe", "cprobe", kProbeClass), -1);
  // Both nodes are there, but the names are empty because the name too is set by the setter.
  EXPECT_EQ(records(), (Records{{"", ""}, {"", ""}}));
}

TEST_F(PrototypeFileTest, TheNodeKeepsTheNameTheRecordHadWhenItWasRead) {
  dir.write("Data/probe.txt", "x\tname\nx\tA\n");
  ASSERT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass), -1);
  ASSERT_NE(table, nullptr);
  // Only the record changes here. Lookups compare the name stored in the node, so the old name
  // still finds it.
  static_cast<Probe*>(table->record)->name = "renamed";
  EXPECT_NE(findPrototype(table, "A"), nullptr);
  EXPECT_EQ(findPrototype(table, "renamed"), nullptr);
}

TEST_F(PrototypeFileTest, AnObserverHearsOfEveryLineAsTheReaderTookIt) {
  struct Seen {
    int32_t line;
    CRowOutcome outcome;
    int32_t fields;
    const void* record;
  };
  std::vector<Seen> seen;
  // The lambda captures nothing and reaches the vector through the user pointer, which the loader
  // hands back with each call.
  const CRowObserver observer = {
      [](void* user, int32_t line, CRowOutcome outcome, const CFieldList& fields,
         const void* record) {
        static_cast<std::vector<Seen>*>(user)->push_back(Seen{line, outcome, fields.count, record});
      },
      &seen};
  // Eight lines against a header of three fields: A and F fit, "-", the blank line and "X" are
  // switched off, D has two fields and E has four because of its last TAB.
  dir.write("Data/probe.txt",
            "s\tname\tv\r\nx\tA\t1\n-\tB\t2\n\nX\tC\t3\nx\tD\nx\tE\t5\t\nx\tF\t6");
  ASSERT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass, &observer), -1);

  ASSERT_EQ(records(), (Records{{"A", "s=x;name=A;v=1;"}, {"F", "s=x;name=F;v=6;"}}));
  const CRowOutcome expected[] = {kRowHeader,  kRowRead,    kRowSkipped, kRowSkipped,
                                  kRowSkipped, kRowDropped, kRowDropped, kRowRead};
  // The blank line counts as one field, since splitting an empty text gives one empty piece.
  const int32_t fields[] = {3, 3, 3, 1, 3, 2, 4, 3};
  ASSERT_EQ(seen.size(), 8u);
  for (size_t i = 0; i < seen.size(); ++i) {
    // Line numbers start at 1 with the header and count skipped and blank lines too, so they match
    // what an editor shows.
    EXPECT_EQ(seen[i].line, static_cast<int32_t>(i + 1));
    EXPECT_EQ(seen[i].outcome, expected[i]) << "line " << i + 1;
    EXPECT_EQ(seen[i].fields, fields[i]) << "line " << i + 1;
  }
  // A read row is told with the record the table now holds; no other row has one.
  EXPECT_EQ(seen[1].record, table->record);
  EXPECT_EQ(seen[7].record, table->next->record);
  for (size_t i : {0u, 2u, 3u, 4u, 5u, 6u}) EXPECT_EQ(seen[i].record, nullptr) << "line " << i + 1;

  // The same file read without an observer gives the same table.
  CPrototypeNode* plain = nullptr;
  // The teardown knows nothing of this second table; it must be cleared at the end of the test or
  // the counts would differ.
  ASSERT_EQ(loadPrototypeFile(game, plain, "probe", "CPROBE", kProbeClass), -1);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->next, nullptr);
  EXPECT_EQ(plain->name, "A");
  EXPECT_EQ(plain->next->name, "F");
  EXPECT_EQ(plain->next->next, nullptr);
  clearPrototypeTable(plain);
}

// A large table made by the test: every row in file order (each append is constant time).
TEST_F(PrototypeFileTest, ALargeTableLoadsWholeAndInOrder) {
  const int32_t rows = 200000;
  std::string text = "s\tname\n";
  for (int32_t i = 0; i < rows; ++i) text += "x\tr" + std::to_string(i) + "\n";
  dir.write("Data/probe.txt", text);
  ASSERT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass), -1);
  int32_t i = 0;
  for (const CPrototypeNode* node = table; node; node = node->next, ++i) {
    ASSERT_EQ(node->name, "r" + std::to_string(i));
  }
  // The loop above passes on a table that is too short, so the number of nodes is checked on its
  // own.
  EXPECT_EQ(i, rows);
}

TEST_F(PrototypeFileTest, AFifoOrAFolderIsNoTable) {
  std::filesystem::create_directory("Data");
  // A plain open of a FIFO for reading waits until someone opens it for writing. Nobody does here,
  // so a loader that did not look at the file type first would hang the test.
  ASSERT_EQ(mkfifo("Data/probe.txt", 0600), 0);
  EXPECT_EQ(loadPrototypeFile(game, table, "probe", "CPROBE", kProbeClass), 0);
  std::filesystem::create_directory("Data/folder.txt");
  EXPECT_EQ(loadPrototypeFile(game, table, "folder", "CPROBE", kProbeClass), 0);
  EXPECT_EQ(table, nullptr);
}

}  // namespace
