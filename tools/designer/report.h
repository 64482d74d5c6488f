#pragma once
// What a check found: one finding per line of a file, errors and warnings counted apart.

#include <cstdint>
#include <string>
#include <vector>

enum CSeverity : int32_t { kWarning, kError };

struct CFinding {
  std::string file;  // as the game names it, relative to the game folder
  int32_t line = 0;  // counted from 1; 0 for the file as a whole
  CSeverity severity = kWarning;
  std::string message;
};

struct CReport {
  std::vector<CFinding> findings;
  int32_t errors = 0;
  int32_t warnings = 0;
};

void reportError(CReport& report, const std::string& file, int32_t line,
                 const std::string& message);
void reportWarning(CReport& report, const std::string& file, int32_t line,
                   const std::string& message);
// "file:line: error: message", or "file: warning: message" for a whole file.
std::string formatFinding(const CFinding& finding);
// The findings ordered by file name, then line, each kept in the order found within a line.
std::vector<CFinding> sortedFindings(const CReport& report);
// "2 errors, 1 warning".
std::string reportSummary(const CReport& report);
// Text in double quotes for messages, with bytes that would hide in a terminal shown as \t, \r
// or \xNN.
std::string quoted(const std::string& text);
