// Text output lines broken into console rows at spaces.
#include "base/console_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows are compared whole, so a case fixes their number and order as well as their text.
struct Case {
  const char* line;
  int32_t columns;
  std::vector<std::string> rows;
};

// A space at a break belongs to no row: "one two three" in 7 columns fills the first row with "one
// two" and begins the next at "three". A space at the very end leaves no empty row after it. An
// empty line still takes one empty row, while zero columns give no rows at all.
TEST(ConsoleRows, BreakAtTheLastSpaceThatFits) {
  const std::vector<Case> cases = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 8, {"one two", "three"}},
      {"one two three", 3, {"one", "two", "thr", "ee"}},
      // The space just past a full row is the break.
      {"abcd efgh", 4, {"abcd", "efgh"}},
      {"couldn't open the audio device: ALSA: Couldn't open audio device",
       44,
       {"couldn't open the audio device: ALSA:", "Couldn't open audio device"}},
      // A word longer than a row is cut where the row ends.
      {"Sound/averyveryverylongname.wav", 10, {"Sound/aver", "yveryveryl", "ongname.wa", "v"}},
      {"a averyverylongword b", 6, {"a", "averyv", "erylon", "gword", "b"}},
      {"trailing ", 8, {"trailing"}},
      {"x", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consoleRows(c.line, c.columns), c.rows) << "'" << c.line << "' in " << c.columns;
  }
}

TEST(ConsoleRows, NoRowIsWiderThanAskedAndNoLetterIsLost) {
  // The line is 83 characters long, so the loop goes from cutting every word to holding the whole
  // line in one row.
  const std::string line =
      "Path/zigzag.path: row 3: x \"14O\" is not a number; the path is left out of the level";
  for (int32_t columns = 1; columns <= 90; ++columns) {
    std::string letters;
    for (const std::string& row : consoleRows(line, columns)) {
      EXPECT_LE(row.size(), static_cast<size_t>(columns));
      for (char ch : row) {
        // Breaking drops spaces, so only the other characters can be compared.
        if (ch != ' ') letters += ch;
      }
    }
    std::string want;
    for (char ch : line) {
      if (ch != ' ') want += ch;
    }
    EXPECT_EQ(letters, want) << columns;
  }
}

}  // namespace
