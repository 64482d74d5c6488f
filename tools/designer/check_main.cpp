// maruk-check [--mod DIR]... [FOLDER]: reads a game folder as the game reads it and reports, as
// file:line: error or warning, everything the game would drop, ignore or fail to find. Exit status
// 0 when there is no error (warnings allowed), 1 with errors, 2 when the folder cannot be entered
// or holds no part of a game (then one line says where the installed game is). With --mod and no
// folder, a working folder that holds no part of a game is passed over for the installed game.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/content_mods.h"
#include "base/plain_name.h"
#include "checker.h"
#include "game/content_folder.h"

namespace {

void usage(std::FILE* to) {
  std::fputs(
      "usage: maruk-check [--strict] [--mod DIR]... [FOLDER]\n"
      "Reads Data/, Path/ and the map file of a game folder (the working folder when none is\n"
      "given) as the game reads them, and reports everything the game would silently drop,\n"
      "ignore or fail to find. Exit status: 0 no errors, 1 errors (with --strict, warnings\n"
      "count as errors), 2 bad arguments. With --mod, the files of each DIR lie over the\n"
      "folder's, a later one over an earlier one, and what the game would load is checked;\n"
      "without a FOLDER, outside any game folder, the mods lie over the installed game.\n",
      to);
}

// A folder with none of the game's parts is a wrong folder, not a game with every file missing.
// The game installed with this program: beside it as the package lays it out, else where the
// build installs it.
std::string installedGame() {
  const std::string program = programFolder();
  if (!program.empty()) {
    const std::string beside =
        (std::filesystem::path(program) / MARUK_DATA_FROM_BIN).lexically_normal().string();
    if (holdsContent(beside)) return beside;
  }
  return MARUK_INSTALLED_DATA;
}

bool holdsAnyOfAGame() {
  std::error_code error;
  for (const char* folder : {"Data", "Graphics", "Path", "Sound"}) {
    if (std::filesystem::is_directory(folder, error)) return true;
  }
  return std::filesystem::is_regular_file("test_map_save_iter3_1.txt", error);
}

// The game's loaders write their reasons to standard error each time a file fails, and the
// check loads a file once for every row that names it (and once more in the trial run): the
// lines are held back and written once each, in the order first seen.
struct HeldErrors {
  std::FILE* held = std::tmpfile();
  int saved = -1;
};

void holdErrors(HeldErrors& h) {
  if (!h.held) return;
  std::fflush(stderr);
  h.saved = dup(2);
  if (h.saved < 0 || dup2(fileno(h.held), 2) < 0) h.saved = -1;
}

void releaseErrors(HeldErrors& h) {
  if (h.saved < 0) {
    if (h.held) std::fclose(h.held);
    return;
  }
  std::fflush(stderr);
  dup2(h.saved, 2);
  close(h.saved);
  std::rewind(h.held);
  std::set<std::string> written;
  std::string line;
  for (int c = std::fgetc(h.held); c != EOF; c = std::fgetc(h.held)) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (written.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
    line.clear();
  }
  if (!line.empty() && written.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
  std::fclose(h.held);
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = nullptr;
  bool strict = false;
  std::vector<std::string> mods;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--strict") == 0) {
      strict = true;
    } else if (std::strcmp(argv[i], "--mod") == 0) {
      const std::string mod = i + 1 < argc ? modFolder(argv[i + 1]) : "";
      if (mod.empty()) {
        std::fprintf(stderr, "maruk-check: %s\n",
                     i + 1 < argc ? ("no mod folder '" + escapedText(argv[i + 1]) + "'").c_str()
                                  : "--mod needs a folder");
        return 2;
      }
      mods.push_back(mod);
      ++i;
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

  // A mod checked outside a whole game folder is checked over the installed game, as the game
  // would run it.
  const std::string installed = installedGame();
  const bool whole = holdsContent(".") != 0;
  if (!folder && !mods.empty() && !whole && holdsContent(installed) &&
      chdir(installed.c_str()) != 0) {
    std::fprintf(stderr, "maruk-check: cannot enter %s: %s\n", installed.c_str(),
                 std::strerror(errno));
    return 2;
  }
  if (!holdsAnyOfAGame()) {
    std::fprintf(stderr,
                 "maruk-check: %s is no game folder: none of Data/, Graphics/, Path/, Sound/ and "
                 "test_map_save_iter3_1.txt; %s %s\n",
                 folder ? folder : "the working folder",
                 holdsContent(installed) ? "the installed game is in" : "no game is installed in",
                 installed.c_str());
    return 2;
  }
  setContentMods(mods);

  CCheck check;
  HeldErrors errors;
  holdErrors(errors);
  checkGameFolder(check);
  releaseErrors(errors);
  for (const CFinding& finding : sortedFindings(check.report)) {
    std::printf("%s\n", formatFinding(finding).c_str());
  }
  std::printf("maruk-check: %s\n", reportSummary(check.report).c_str());
  if (!whole && mods.empty()) {
    std::fprintf(stderr,
                 "maruk-check: %s holds only part of a game; to check it as a mod over the "
                 "installed game: maruk-check --mod %s\n",
                 folder ? folder : "the working folder",
                 folder ? escapedText(folder).c_str() : ".");
  }
  const bool failed = check.report.errors > 0 || (strict && check.report.warnings > 0);
  return failed ? 1 : 0;
}
