/*
 * Reads a file whole under a cap and cuts bytes into lines.
 */
#include "base/text_file.h"

int32_t readFileBytes(const std::string& fileName, std::string& bytes, int64_t cap,
                      CFileReadError* why) {
  const CFileReadError error = readRegularFile(fileName, cap, bytes);
  if (why) *why = error;
  return error == kReadDone ? -1 : 0;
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
    // Testing end > start keeps the look back within this line: "a\r\n\nb" gives "a", an empty
    // line and "b".
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.push_back(bytes.substr(start, end - start));
    start = feed + 1;
  }
  return lines;
}
