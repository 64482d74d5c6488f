#pragma once
// Shared helpers of the content generator: source-file reading, errors, output files.

#include <cstdint>
#include <string>
#include <vector>

// One line of a source file, with where it came from for messages.
struct SourceLine {
  std::string text;
  std::string file;
  int number = 0;
};

// Reads a whole text file; false (and a message) when it cannot be opened.
bool readLines(const std::string& path, std::vector<SourceLine>& lines);
bool readText(const std::string& path, std::string& text);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);
bool makeFolder(const std::string& path);

// Prints "file:line: message" and returns false, so parsers can `return fail(...)`.
bool fail(const SourceLine& line, const std::string& message);
bool fail(const std::string& message);

std::string trim(const std::string& text);
std::vector<std::string> words(const std::string& text);
bool startsWith(const std::string& text, const std::string& prefix);
// Strict number parsing: the whole word must be a number.
bool parseNumber(const std::string& word, double& value);
bool parseInt(const std::string& word, int& value);
// RRGGBB in hexadecimal.
bool parseColour(const std::string& word, uint32_t& rgb);
// key=value words; false when the word has no "=".
bool splitKeyValue(const std::string& word, std::string& key, std::string& value);

// Little-endian appenders for the binary writers.
void put16(std::vector<uint8_t>& out, uint32_t v);
void put32(std::vector<uint8_t>& out, uint32_t v);

// A small deterministic generator (xorshift64*), so every run draws the same numbers.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint64_t next();
  double uniform();  // [0, 1)
  int below(int n);  // [0, n)
};
