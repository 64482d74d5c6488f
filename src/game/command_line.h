#pragma once
// The game's command line, as players of packaged games know it: fullscreen or a window,
// without sound, mod folders over the content, and the two every program answers.
//
// Called by main before anything starts. Anything else on the line is refused.

#include <cstdint>
#include <string>
#include <vector>

// The longest --at: an hour of level, skipped through in a few seconds at most.
constexpr double kMaxAtSeconds = 3600.0;

enum CommandLineRequest : int32_t {
  kRunTheGame = 0,
  kPrintHelp = 1,
  kPrintVersion = 2,
  kBadCommandLine = 3,  // `complaint` says why; the usage follows it on standard error
};

enum ReplayRequest : int32_t {
  kNoReplay = 0,
  kRecordReplay = 1,
  kShowReplay = 2,
  kVerifyReplay = 3,
  kTimeReplay = 4,
};

struct CCommandLine {
  CommandLineRequest request = kRunTheGame;
  int32_t fullscreen = 0;         // -1: --fullscreen; the last of -f and -w decides
  int32_t sound = -1;             // 0: --nosound, the sound kit is never started
  std::vector<std::string> mods;  // --mod folders in order, absolute
  double at = -1.0;               // --at: seconds into the level, 0 to kMaxAtSeconds; -1: none
  std::string complaint;          // one line without its newline
  // Replays: --record, --replay, --verify or --timedemo and its file; the last one decides.
  ReplayRequest replay = kNoReplay;
  std::string replayFile;
};

// Read in order: --help and --version answer at once, the first unknown option or argument
// makes the line bad.
CCommandLine readCommandLine(int argc, const char* const* argv);
// The texts for standard output (help, version) and standard error (usage, after the
// complaint), each ending in a newline. `contentFolders` are the folders the game falls back on
// when the working folder does not hold its content.
std::string helpText(const std::vector<std::string>& contentFolders);
std::string versionText(const std::string& version);
std::string usageText();
