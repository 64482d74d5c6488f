/*
 * Checks that splitFields cuts a text into pieces at one separator character and that freeFields
 * empties the result. A text with n separators gives n + 1 pieces, so even an empty text gives one
 * empty piece.
 */
#include "data/field_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SplitFields, CutsAtEveryOccurrenceOfTheSeparatorsFirstCharacter) {
  const struct {
    std::string text;
    // With ",;" only the comma cuts: "a,b;c" gives "a" and "b;c".
    std::string separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a\t\tb", "\t", {"a", "", "b"}},
      {"", "\t", {""}},
      {"a\t",
       "\t",
       {
           "a",
           "",
       }},
      {"\t", "\t", {"", ""}},
      {"no separator", "\t", {"no separator"}},
      {" spaced \t kept ", "\t", {" spaced ", " kept "}},
      {"w1 w2  w3", " ", {"w1", "w2", "", "w3"}},
      {"a,b;c", ",;", {"a", "b;c"}},
  };
  for (const auto& c : cases) {
    const CFieldList fields = splitFields(c.text, c.separator);
    EXPECT_EQ(fields.items, c.pieces) << '"' << c.text << '"';
    // The count is stored beside the items and must agree with their number.
    EXPECT_EQ(fields.count, static_cast<int32_t>(c.pieces.size())) << '"' << c.text << '"';
  }
}

TEST(FreeFields, EmptiesTheList) {
  CFieldList fields = splitFields("a\tb\tc", "\t");
  freeFields(fields);
  EXPECT_EQ(fields.count, 0);
  EXPECT_TRUE(fields.items.empty());
}

}  // namespace
