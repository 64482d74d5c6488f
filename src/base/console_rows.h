#pragma once
// A text output line broken into rows of at most `columns` characters, as the window's console
// shows it: at the last space that fits, the space itself dropped; a word longer than a row is
// cut where the row ends. An empty line is one empty row; `columns` below 1 gives no rows.

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> consoleRows(const std::string& line, int32_t columns);
