#pragma once
// Commands that end-to-end scripts send to a probe on its standard input, one a line.

#include <sstream>
#include <string>
#include <vector>

// Complete lines from stdin, without blocking; a partial line waits in pending.
std::vector<std::string> readCommands(std::string& pending);
// "pad attach", "pad detach", "pad button NAME 0|1", "pad axis NAME VALUE" (the words after
// "pad"); answers "pad ok" or "pad failed" on stdout.
void padCommand(std::istringstream& words);
