#pragma once
// Data, path and map files read as bytes and cut into lines.

#include <cstdint>
#include <string>
#include <vector>

#include "base/content_budget.h"
#include "base/regular_file.h"

// The whole file, NUL bytes included. -1 when read, 0 (bytes emptied) when it is no regular
// file, cannot be read or holds more than cap bytes; why (when given) then says which.
int32_t readFileBytes(const std::string& fileName, std::string& bytes, int64_t cap = kDataFileCap,
                      CFileReadError* why = nullptr);
// Lines end at LF or CR LF and the end is not part of the line; a lone CR stays in its line. A
// last line without an end is still a line; a final line end starts no further line.
std::vector<std::string> splitLines(const std::string& bytes);
