#include "base/text_number.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Clamped so that an absurdly long exponent cannot overflow while it is read.
constexpr long kExponentLimit = 100000;

// Reads the number at the start of text into value; the result is where reading stopped (0 when
// there is no number, so leading spaces alone count as nothing read).
size_t scanNumber(const std::string& text, double& value) {
  value = 0.0;
  const size_t size = text.size();
  size_t at = 0;
  while (at < size && text[at] == ' ') ++at;

  bool negative = false;
  if (at < size && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const size_t mantissaStart = at;

  // Decimal position of the first significant digit, to tell overflow from underflow later.
  long leadingPower = 0;
  bool significant = false;
  size_t digits = 0;
  long integerDigits = 0;
  while (at < size && isDigit(text[at])) {
    if (!significant && text[at] != '0') significant = true;
    if (significant) ++integerDigits;
    ++digits;
    ++at;
  }
  leadingPower = integerDigits;
  if (at < size && text[at] == '.') {
    ++at;
    long fractionPlace = 0;
    while (at < size && isDigit(text[at])) {
      ++fractionPlace;
      if (!significant && text[at] != '0') {
        significant = true;
        leadingPower = -fractionPlace + 1;
      }
      ++digits;
      ++at;
    }
  }
  if (digits == 0) return 0;

  size_t end = at;
  long exponent = 0;
  if (at < size && (text[at] == 'e' || text[at] == 'E')) {
    size_t e = at + 1;
    bool exponentNegative = false;
    if (e < size && (text[e] == '+' || text[e] == '-')) {
      exponentNegative = text[e] == '-';
      ++e;
    }
    if (e < size && isDigit(text[e])) {
      while (e < size && isDigit(text[e])) {
        if (exponent < kExponentLimit) exponent = exponent * 10 + (text[e] - '0');
        ++e;
      }
      if (exponentNegative) exponent = -exponent;
      end = e;
    }
  }
  if (!significant) {
    value = negative ? -0.0 : 0.0;
    return end;
  }

  const char* first = text.data() + mantissaStart;
#ifdef __EMSCRIPTEN__
  if (!decimalByStrtod(first, text.data() + end, value)) {
#else
  const auto result = std::from_chars(first, text.data() + end, value);
  if (result.ec == std::errc::result_out_of_range) {
#endif
    value = leadingPower + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (negative) value = -value;
  return end;
}

}  // namespace

bool decimalByStrtod(const char* first, const char* last, double& value) {
  // strtod reads the "C" locale's decimal point, which a web page always has.
  const std::string piece(first, last);
  errno = 0;
  const double read = std::strtod(piece.c_str(), nullptr);
  if (errno == ERANGE && (read == 0.0 || std::isinf(read))) return false;
  value = read;
  return true;
}

double textToNumber(const std::string& text) {
  double value = 0.0;
  scanNumber(text, value);
  return value;
}

size_t numberLength(const std::string& text) {
  double value = 0.0;
  return scanNumber(text, value);
}

int32_t floorToInt(double value) {
  if (std::isnan(value)) return 0;
  const double floored = std::floor(value);
  if (floored >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (floored <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(floored);
}

int32_t roundToInt(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::floor(value);
  const double fraction = value - rounded;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (rounded <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}
