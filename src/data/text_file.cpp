/*
 * Reads a whole file into a string and cuts such a string into lines, in two independent steps.
 */
#include "data/text_file.h"

#include <cstdio>

int32_t readFileBytes(const std::string& fileName, std::string& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (!file) return 0;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // A folder opens but cannot be read: that is no file either.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    bytes.clear();
    return 0;
  }
  return -1;
}

std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t feed = bytes.find('\n', start);
    if (feed == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    size_t end = feed;
    // For "a\r\nb" the feed is at 2 and end moves back to 1, giving "a". The check against start
    // keeps an empty first line from reading before the text.
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.push_back(bytes.substr(start, end - start));
    start = feed + 1;
  }
  return lines;
}
