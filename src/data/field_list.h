#pragma once
// A text cut at every occurrence of one separator character.

#include <cstdint>
#include <string>
#include <vector>

struct CFieldList {
  std::vector<std::string> items;
  int32_t count = 0;  // at least 1 after a split
};

// Only the separator's first character is used.
CFieldList splitFields(const std::string& text, const std::string& separator);
void freeFields(CFieldList& fields);
