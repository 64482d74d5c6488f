// The command line: --help and --version, everything else ignored.
#include "game/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<const char*> args;
  CommandLineRequest expected;
};

TEST(CommandLine, OnlyHelpAndVersionAreOptions) {
  const std::vector<Case> cases = {
      {{}, kRunTheGame},
      {{"--help"}, kPrintHelp},
      {{"--version"}, kPrintVersion},
      {{"anything", "-x", "--version"}, kPrintVersion},
      {{"--help", "--version"}, kPrintHelp},
      {{"--version", "--help"}, kPrintVersion},
      {{"--helpful", "-help", "--Version", "-v", "-h"}, kRunTheGame},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"maruk"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()) - 1, argv.data()), c.expected)
        << (c.args.empty() ? "(none)" : c.args.back());
  }
  EXPECT_EQ(readCommandLine(0, nullptr), kRunTheGame);
}

TEST(CommandLine, HelpNamesTheFoldersTheContentMayComeFrom) {
  const std::string help = helpText({"/opt/game/share/maruk", "/src/assets"});
  EXPECT_EQ(help.rfind("Usage: maruk", 0), 0u);
  EXPECT_NE(help.find("/opt/game/share/maruk"), std::string::npos);
  EXPECT_NE(help.find("/src/assets"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(versionText("1.2.3"), "Maruk Alpha 1.2.3\n");
}

}  // namespace
