/*
 * Gathers findings into a CReport and turns them into text. Both report functions go through add,
 * which raises the matching count with each finding. The list stays in the order found:
 * sortedFindings orders a copy, while reportSummary reads just the counts.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace {

void add(CReport& report, const std::string& file, int32_t line, CSeverity severity,
         const std::string& message) {
  report.findings.push_back(CFinding{file, line, severity, message});
  if (severity == kError) {
    ++report.errors;
  } else {
    ++report.warnings;
  }
}

// Only a count of exactly 1 goes without the s, so 0 gives "0 errors".
std::string counted(int32_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

void reportError(CReport& report, const std::string& file, int32_t line,
                 const std::string& message) {
  add(report, file, line, kError, message);
}

void reportWarning(CReport& report, const std::string& file, int32_t line,
                   const std::string& message) {
  add(report, file, line, kWarning, message);
}

std::string formatFinding(const CFinding& finding) {
  std::string text = finding.file;
  if (finding.line > 0) text += ":" + std::to_string(finding.line);
  text += finding.severity == kError ? ": error: " : ": warning: ";
  return text + finding.message;
}

std::vector<CFinding> sortedFindings(const CReport& report) {
  std::vector<CFinding> sorted = report.findings;
  std::stable_sort(sorted.begin(), sorted.end(), [](const CFinding& a, const CFinding& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
  return sorted;
}

std::string reportSummary(const CReport& report) {
  return counted(report.errors, "error") + ", " + counted(report.warnings, "warning");
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 would be negative and pass the < 0x20 test; as
    // unsigned it is copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}
