/*
 * Lowers a copy of the text byte by byte, whatever the locale.
 */
#include "base/lower_case.h"

std::string lowerCase(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}
