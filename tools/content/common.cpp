/*
 * Gives the generator's other sources file reading and writing, word and number parsing, error
 * printing, little-endian output and random numbers. Text goes from readText through readLines
 * into numbered lines, which callers cut up with words or splitKeyValue and convert with the parse
 * functions. File errors are printed here through fail, while the parse functions just return
 * false and leave the message to the caller, who knows the line. The one state kept between calls
 * is inside an Rng, so its results depend on the seed and the order of draws.
 */
#include "common.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/regular_file.h"

bool readText(const std::string& path, std::string& text) {
  // Sources are the project's own; the cap only keeps a wrong path from reading without end.
  constexpr int64_t kSourceCap = int64_t{1} << 30;
  const CFileReadError error = readRegularFile(path, kSourceCap, text);
  if (error != kReadDone)
    return fail("cannot read " + path + ": " + fileReadReason(error, kSourceCap));
  return true;
}

bool readLines(const std::string& path, std::vector<SourceLine>& lines) {
  std::string text;
  if (!readText(path, text)) return false;
  lines.clear();
  size_t start = 0;
  int number = 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({line, path, number++});
    // Steps past the newline. A final newline makes no extra entry: "a\n" gives one line, and an
    // empty file gives none.
    start = end + 1;
  }
  return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return fail("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out) || fail("write failed: " + path);
}

bool writeText(const std::string& path, const std::string& text) {
  return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool makeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  return fail("cannot create folder " + path);
}

bool fail(const SourceLine& line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", line.file.c_str(), line.number, message.c_str());
  return false;
}

bool fail(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  return false;
}

std::string trim(const std::string& text) {
  size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = text.find_last_not_of(" \t");
  return text.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    // Tested on the first letter of a word, so "a#b" stays a word.
    if (w[0] == '#') break;  // the rest of the line is a comment
    out.push_back(w);
  }
  return out;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool parseNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12x" is refused, though value already
  // holds 12 by then.
  return end && *end == '\0';
}

bool parseInt(const std::string& word, int& value) {
  double v = 0;
  // The cast drops the fraction: 3.0 passes as 3, while 2.5 becomes 2, differs and fails.
  if (!parseNumber(word, v) || v != static_cast<double>(static_cast<int>(v))) return false;
  value = static_cast<int>(v);
  return true;
}

bool parseColour(const std::string& word, uint32_t& rgb) {
  if (word.size() != 6) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(word.c_str(), &end, 16);
  if (!end || *end != '\0') return false;
  rgb = static_cast<uint32_t>(v);
  return true;
}

bool splitKeyValue(const std::string& word, std::string& key, std::string& value) {
  size_t eq = word.find('=');
  if (eq == std::string::npos) return false;
  key = word.substr(0, eq);
  value = word.substr(eq + 1);
  return true;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

uint64_t Rng::next() {
  // A state of 0 would stay 0 through all three steps.
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1Dull;
}

double Rng::uniform() {
  // The top 53 bits over 2 to the 53rd: a double holds both exactly, so the result stays below 1.
  return static_cast<double>(next() >> 11) / 9007199254740992.0;
}

int Rng::below(int n) {
  // An n of 0 or less returns 0 without drawing, so the sequence does not advance.
  return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n));
}
