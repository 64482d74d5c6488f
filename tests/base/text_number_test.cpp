/*
 * Reads numbers out of data text and brings doubles into the int32 range. textToNumber takes the
 * number a text begins with and gives 0 when there is none, and numberLength counts the characters
 * that number takes up. floorToInt and roundToInt clamp what does not fit. The last test compares
 * decimalByStrtod with std::from_chars bit by bit.
 */
#include "base/text_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Leading spaces are skipped, a tab is not. An exponent counts only with digits after it: "1e+" is
// 1, while "1e+2x" is 100. Without a digit before the exponent there is no number, so "-.e5" is 0.
// Too large a value becomes infinity, too small a one 0. The words inf and nan are not numbers,
// and "0x10" stops at the x after reading 0.
TEST(TextToNumber, ReadsTheLeadingNumberAndStopsAtTheFirstMisfit) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {" 12", 12.0},    {"12abc", 12.0},   {"abc", 0.0},      {"", 0.0},
      {"   ", 0.0},     {"-2.5", -2.5},    {"+3", 3.0},       {".5", 0.5},
      {"5.", 5.0},      {"1.2.3", 1.2},    {"1e3", 1000.0},   {"2E-2", 0.02},
      {"1e+2x", 100.0}, {"1e", 1.0},       {"1e+", 1.0},      {"7ex", 7.0},
      {"-", 0.0},       {".", 0.0},        {"-.e5", 0.0},     {"\t5", 0.0},
      {"- 5", 0.0},     {"12 34", 12.0},   {"  -0.5x", -0.5}, {"0.000", 0.0},
      {"1e400", kInf},  {"-1e400", -kInf}, {"1e-400", 0.0},   {"0e99999999999999999", 0.0},
      {"inf", 0.0},     {"nan", 0.0},      {"0x10", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textToNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Skipped spaces count when a number follows, so " 12" gives 3, but blanks alone give 0. An
// exponent without digits is left out: "1e" gives 1. Zero therefore means no number, which the
// value alone cannot tell, as "0.000" also reads as 0 but has length 5.
TEST(NumberLength, CountsWhatTextToNumberReadsAndNothingMore) {
  const struct {
    const char* text;
    size_t length;
  } cases[] = {
      {"12", 2},    {" 12", 3},   {"12abc", 2}, {"abc", 0},   {"", 0},    {"   ", 0},   {"-2.5", 4},
      {"5.", 2},    {"1.2.3", 3}, {"1e+2x", 4}, {"1e", 1},    {"7ex", 1}, {"-", 0},     {"-.e5", 0},
      {"0.000", 5}, {"12 34", 2}, {"true", 0},  {"12.5 ", 4}, {"0e5", 3}, {"1e400", 5},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    const size_t length = numberLength(text);
    EXPECT_EQ(length, c.length) << '"' << c.text << '"';
    // What lies after the counted part changes nothing of the value.
    EXPECT_EQ(textToNumber(text.substr(0, length)), textToNumber(text)) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, ReadsLongDigitRunsWithoutLosingTheMagnitude) {
  EXPECT_DOUBLE_EQ(textToNumber("1" + std::string(30, '0')), 1e30);
  EXPECT_EQ(textToNumber("1" + std::string(400, '0')), kInf);
  // This is 1e-401, far below the smallest double, so it reads as 0.
  EXPECT_EQ(textToNumber("0." + std::string(400, '0') + "1"), 0.0);
  // The same digits with an exponent: 1e-401 times 1e405 is 1e4. The digits must not be turned
  // into a double before the exponent is applied, or the 0 from above would remain.
  EXPECT_DOUBLE_EQ(textToNumber("0." + std::string(400, '0') + "1e405"), 1e4);
}

// Casting a double outside the int32 range is undefined in C++, so the clamp has to come before
// the cast. -2147483648.5 floors to one below INT32_MIN and is clamped, while 2147483647.9 floors
// to INT32_MAX itself. NaN gives 0.
TEST(FloorToInt, FloorsTowardsMinusInfinityAndClampsToTheInt32Range) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {2.7, 2},
      {-2.5, -3},
      {-0.5, -1},
      {10.9, 10},
      {0.0, 0},
      {2147483646.5, 2147483646},
      {2147483647.9, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {-2147483648.5, INT32_MIN},
      {1e300, INT32_MAX},
      {-1e300, INT32_MIN},
      {kInf, INT32_MAX},
      {-kInf, INT32_MIN},
      {kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(floorToInt(c.value), c.expected) << c.value;
}

// A half goes to the even neighbour: 0.5 gives 0, but 1.5 and 2.5 both give 2.
TEST(RoundToInt, RoundsHalvesToEvenAndClamps) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {0.5, 0},          {1.5, 2},           {2.5, 2},  {-0.5, 0},         {-1.5, -2},
      {-2.5, -2},        {2.4, 2},           {2.6, 3},  {-2.6, -3},        {-2.4, -2},
      {1e20, INT32_MAX}, {-1e20, INT32_MIN}, {kNaN, 0}, {kInf, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(roundToInt(c.value), c.expected) << c.value;
}

}  // namespace

// The web build reads decimals this way: the same doubles, to the bit, as from_chars.
TEST(DecimalByStrtod, ReadsWhatFromCharsReads) {
  // The list includes the edges of the format: the smallest normal double, a subnormal, values out
  // of range at both ends, and 9007199254740993, which is 2^53 + 1 and lies halfway between two
  // doubles.
  const char* cases[] = {"0",
                         "1",
                         "12.5",
                         "0.1",
                         "3.14159265358979",
                         "1e5",
                         "2.5E-3",
                         "123456789012345678901234567890",
                         ".5",
                         "5.",
                         "1e308",
                         "2.2250738585072014e-308",
                         "4e-320",
                         "1e-400",
                         "1e400",
                         "0.30000000000000004",
                         "9007199254740993"};
  for (const char* text : cases) {
    const char* last = text + std::strlen(text);
    double expected = -1.0;
    const auto result = std::from_chars(text, last, expected);
    // A value that no case can read, so it shows whether the output was written.
    double read = -1.0;
    const bool inRange = decimalByStrtod(text, last, read);
    EXPECT_EQ(inRange, result.ec != std::errc::result_out_of_range) << text;
    if (inRange) {
      // Comparing bits catches an error in the last place and tells 0 from -0.
      EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(expected)) << text;
    } else {
      // Out of range, the output has to stay untouched.
      EXPECT_EQ(read, -1.0) << text;
    }
  }
}
