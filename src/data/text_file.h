#pragma once
// Data, path and map files read as bytes and cut into lines.

#include <cstdint>
#include <string>
#include <vector>

// The whole file, NUL bytes included. -1 when read, 0 (bytes emptied) when it cannot be opened
// or read.
int32_t readFileBytes(const std::string& fileName, std::string& bytes);
// Lines end at LF or CR LF and the end is not part of the line; a lone CR stays in its line. A
// last line without an end is still a line; a final line end starts no further line.
std::vector<std::string> splitLines(const std::string& bytes);
