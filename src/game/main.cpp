// Maruk Alpha: a vertically scrolling shoot-'em-up.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/content_mods.h"
#include "base/version.h"
#include "game/command_line.h"
#include "game/content_folder.h"
#include "game/game.h"
#include "game/run_loop.h"
#include "gfx/platform.h"

namespace {

CContentPlaces contentPlaces() {
  CContentPlaces places;
  std::error_code error;
  places.working = std::filesystem::current_path(error).string();
  places.program = programFolder();
  places.installed = MARUK_DATA_FROM_BIN;
  places.buildTree = MARUK_BUILD_DIR;
  places.sourceAssets = MARUK_SOURCE_ASSETS;
  return places;
}

}  // namespace

int main(int argc, char** argv) {
  const CCommandLine line = readCommandLine(argc, argv);
  const CommandLineRequest request = line.request;
  if (request == kBadCommandLine) {
    std::fprintf(stderr, "%s\n%s", line.complaint.c_str(), usageText().c_str());
    return 2;
  }
  if (request == kPrintVersion) {
    std::fputs(versionText(MARUK_VERSION).c_str(), stdout);
    return 0;
  }
  const CContentPlaces places = contentPlaces();
  std::error_code error;
  if (request == kPrintHelp) {
    // The folders it falls back on, as the lookup itself would try them.
    CContentPlaces elsewhere = places;
    elsewhere.working.clear();
    std::vector<std::string> folders;
    findContentFolder(elsewhere, folders);
    std::fputs(helpText(folders).c_str(), stdout);
    return 0;
  }
  // Before the platform starts: without content there is nothing to show.
  if (!enterContentFolder(places)) return 1;
  const std::string partial =
      partialFolderLine(places.working, std::filesystem::current_path(error).string(), line.mods);
  if (!partial.empty()) std::fprintf(stderr, "%s\n", partial.c_str());
  setContentMods(line.mods);
  if (!platInit(argc, argv)) return 1;
  game.startFullscreen = line.fullscreen;
  game.soundWanted = line.sound;
  game.playFrom = game.resumeAt = line.at;
  const int32_t ran = runGame();
  platExit();
  return ran ? 0 : 1;
}
