/*
 * Covers the two steps from a file to its lines: reading every byte unchanged, then splitting the
 * bytes.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// A line feed ends a line and does not begin another, so "a\n" is one line. One carriage return
// before it goes too: "a\r\r\n" keeps the first. Zero bytes are ordinary content.
TEST(SplitLines, EndsLinesAtLineFeedOrCarriageReturnLineFeed) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\n", {"a\rb"}},
      {"a\r", {"a\r"}},
      {"a\r\r\n", {"a\r"}},
      {"\n\n", {"", ""}},
      {"\r\n", {""}},
      {std::string("\0\0\n\0", 4), {std::string(2, '\0'), std::string(1, '\0')}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(splitLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(ReadFileBytes, ReadsEveryByteOfAFile) {
  TempDir dir;
  // The zero byte and the carriage return would be lost by C string handling or by newline
  // translation.
  std::string bytes = std::string("\0x\r\n", 4) + std::string(1 << 20, 'y');
  dir.write("long.txt", bytes);
  std::string read = "stale";
  EXPECT_EQ(readFileBytes("long.txt", read), -1);
  EXPECT_EQ(read, bytes);
}

TEST(ReadFileBytes, FailsOnAMissingFileOrAFolder) {
  TempDir dir;
  dir.write("Data/keep.txt", "x");
  for (const char* name : {"missing.txt", "Data"}) {
    // Old content shows that a failed read empties the string.
    std::string read = "stale";
    EXPECT_EQ(readFileBytes(name, read), 0) << name;
    EXPECT_TRUE(read.empty()) << name;
  }
}

}  // namespace
