#pragma once
// Names read from data files become file names; only plain ones may. And whatever a file holds
// is shown escaped, so a name can never drive the terminal it is printed on.

#include <string>

// A plain name: no "/" or "\", not "." or "..", no NUL or other control byte (below 0x20, or
// 0x7F). Empty is plain (it names a file that is not there).
bool isPlainName(const std::string& name);
// The text with every byte outside printable ASCII (0x20 to 0x7E) written as \xHH, and "\" as
// "\\", so it prints as one line of plain characters.
std::string escapedText(const std::string& text);
