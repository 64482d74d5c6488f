#include "base/console_rows.h"

std::vector<std::string> consoleRows(const std::string& line, int32_t columns) {
  std::vector<std::string> rows;
  if (columns < 1) return rows;
  const size_t width = static_cast<size_t>(columns);
  size_t start = 0;
  while (line.size() - start > width) {
    // The break: the last space within the row, or the space just past it.
    size_t cut = line.rfind(' ', start + width);
    if (cut == std::string::npos || cut < start) {
      rows.push_back(line.substr(start, width));
      start += width;
      continue;
    }
    if (cut == start) {  // a space at a row's start is where the last break already was
      ++start;
      continue;
    }
    rows.push_back(line.substr(start, cut - start));
    start = cut + 1;
  }
  if (start < line.size() || rows.empty()) rows.push_back(line.substr(start));
  return rows;
}
