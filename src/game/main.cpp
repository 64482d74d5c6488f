// Maruk Alpha: a vertically scrolling shoot-'em-up.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/content_mods.h"
#include "base/version.h"
#include "game/command_line.h"
#include "game/content_folder.h"
#include "game/game.h"
#include "game/replay.h"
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

// Every play kept, or the one replay asked for loaded; 0 after one line when it cannot be.
bool startReplays(const CCommandLine& line) {
  if (line.replay == kNoReplay) {
    replayKeepRecent(replayFolder());
    return true;
  }
  if (line.replay == kRecordReplay) {
    replayKeepInFile(line.replayFile);
    return true;
  }
  CReplay replay;
  std::string why;
  if (!readReplayFile(line.replayFile, replay, why)) {
    std::fprintf(stderr, "maruk: %s\n", why.c_str());
    return false;
  }
  if (replay.contentHash != contentHash()) {
    std::fprintf(stderr, "maruk: %s was made on other content than this game's\n",
                 line.replayFile.c_str());
    return false;
  }
  // Checked without a window: the platform's driver that shows nothing.
  if (line.replay == kVerifyReplay) setenv("SDL_VIDEODRIVER", "dummy", 1);
  replayPlayBack(replay, line.replay == kShowReplay     ? kReplayInWindow
                         : line.replay == kVerifyReplay ? kReplayVerify
                                                        : kReplayTimedemo);
  return true;
}

// The exit status of a run that went to its end, and the timedemo's figures.
int endReplays(const CCommandLine& line) {
  if (line.replay == kTimeReplay) {
    const int64_t frames = replayFramesShown();
    const double seconds = replaySecondsShown();
    std::printf("%lld frames in %.3f s: %.1f frames per second\n", static_cast<long long>(frames),
                seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  }
  if (line.replay == kVerifyReplay || line.replay == kTimeReplay) {
    if (!replayPlayedExactly()) return 1;
    if (line.replay == kVerifyReplay) {
      std::printf("%s: %lld frames played back exactly\n", line.replayFile.c_str(),
                  static_cast<long long>(replayFramesShown()));
    }
  }
  return 0;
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
  if (!startReplays(line)) return 1;
  if (!platInit(argc, argv)) return 1;
  game.startFullscreen = line.fullscreen;
  game.soundWanted = line.sound;
  game.playFrom = game.resumeAt = line.at;
  if (line.replay == kVerifyReplay || line.replay == kTimeReplay) game.soundWanted = 0;
  const int32_t ran = runGame();
  platExit();
  return ran ? endReplays(line) : 1;
}
