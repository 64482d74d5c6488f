/*
 * Checks which names may stand as a single file name, and the escaped form in which any name can
 * be printed.
 */
#include "base/plain_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only a whole "." or ".." is refused, so "..x" passes. The lengths given to std::string keep the
// zero byte, where a C string would end.
TEST(PlainName, RefusesFolderPartsAndControlBytes) {
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"enemy_iter0", true},
      {"Boss Iter0.v2", true},
      {"", true},
      {"..x", true},
      {"../outside", false},
      {"..", false},
      {".", false},
      {"a/b", false},
      {"a\\b", false},
      {std::string("etc/passwd\0.wav", 15), false},
      {std::string("name\0", 5), false},
      {"tab\there", false},
      {"\x1b]0;title\x07", false},
      {"del\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlainName(c.name), c.plain) << escapedText(c.name);
}

TEST(PlainName, EscapedTextShowsEveryUnprintableByte) {
  EXPECT_EQ(escapedText("plain text"), "plain text");
  EXPECT_EQ(escapedText(std::string("a\0b", 3)), "a\\x00b");
  EXPECT_EQ(escapedText("\x1b]0;owned\x07"), "\\x1B]0;owned\\x07");
  // A backslash is doubled, so text that spells \x00 cannot be taken for an escaped zero byte.
  EXPECT_EQ(escapedText("back\\slash"), "back\\\\slash");
  EXPECT_EQ(escapedText("\xc3\xa9\x7f\n"), "\\xC3\\xA9\\x7F\\x0A");
}

}  // namespace
