// maruk-check [FOLDER]: reads a game folder as the game reads it and reports, as file:line:
// error or warning, everything the game would drop, ignore or fail to find. Exit status 0 when
// there is no error (warnings allowed), 1 with errors, 2 when the folder cannot be entered.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "checker.h"

namespace {

void usage(std::FILE* to) {
  std::fputs(
      "usage: maruk-check [--strict] [FOLDER]\n"
      "Reads Data/, Path/ and the map file of a game folder (the working folder when none is\n"
      "given) as the game reads them, and reports everything the game would silently drop,\n"
      "ignore or fail to find. Exit status: 0 no errors, 1 errors (with --strict, warnings\n"
      "count as errors), 2 bad arguments.\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = nullptr;
  bool strict = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--strict") == 0) {
      strict = true;
    } else if (argv[i][0] == '-' || folder) {
      usage(stderr);
      return 2;
    } else {
      folder = argv[i];
    }
  }
  if (folder && chdir(folder) != 0) {
    std::fprintf(stderr, "maruk-check: cannot enter %s: %s\n", folder, std::strerror(errno));
    return 2;
  }

  CCheck check;
  checkGameFolder(check);
  for (const CFinding& finding : sortedFindings(check.report)) {
    std::printf("%s\n", formatFinding(finding).c_str());
  }
  std::printf("maruk-check: %s\n", reportSummary(check.report).c_str());
  const bool failed = check.report.errors > 0 || (strict && check.report.warnings > 0);
  return failed ? 1 : 0;
}
