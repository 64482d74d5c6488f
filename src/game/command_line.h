#pragma once
// The game's command line: it has no options, only the two every program answers.
//
// Called by main before anything starts. Arguments other than these are ignored.

#include <cstdint>
#include <string>
#include <vector>

enum CommandLineRequest : int32_t {
  kRunTheGame = 0,
  kPrintHelp = 1,
  kPrintVersion = 2,
};

// What the arguments ask for: the first --help or --version decides.
CommandLineRequest readCommandLine(int argc, const char* const* argv);
// The texts for standard output, each ending in a newline. `contentFolders` are the folders the
// game falls back on when the working folder does not hold its content.
std::string helpText(const std::vector<std::string>& contentFolders);
std::string versionText(const std::string& version);
