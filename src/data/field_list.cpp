/*
 * Cuts a text at one character and keeps empty fields, so that cells stay in step with their
 * header.
 */
#include "data/field_list.h"

CFieldList splitFields(const std::string& text, const std::string& separator) {
  CFieldList fields;
  const char c = separator.empty() ? '\0' : separator[0];
  size_t start = 0;
  while (true) {
    const size_t at = text.find(c, start);
    if (at == std::string::npos) {
      // The rest is a field even when empty: "a\t" cut at tabs gives "a" and "".
      fields.items.push_back(text.substr(start));
      break;
    }
    fields.items.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  fields.count = static_cast<int32_t>(fields.items.size());
  return fields;
}

void freeFields(CFieldList& fields) {
  fields.items.clear();
  fields.items.shrink_to_fit();
  fields.count = 0;
}
