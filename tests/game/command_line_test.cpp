// The command line: the window and sound options, mod folders, --help and --version, and a refusal
// for anything else.
#include "game/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// One command line and what the reader should make of it. In fullscreen, -1 means on and 0 means
// off; sound is -1 unless --nosound sets it to 0; complaint is empty when nothing is refused.
struct Case {
  std::vector<const char*> args;
  CommandLineRequest request;
  int32_t fullscreen;
  int32_t sound;
  const char* complaint;
};

// Builds the arguments as main receives them, with the program name first and a null pointer last.
// The null is not counted: {"-f"} makes a vector of three entries and an argument count of 2.
CCommandLine read(const std::vector<const char*>& args) {
  std::vector<const char*> argv = {"maruk"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  return readCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

// Options are read from left to right, and the later of -f and -w wins. A request for help or the
// version ends the reading, and so does an unknown option: "-f --bogus --help" is refused without
// reaching --help.
TEST(CommandLine, ReadsTheOptionsInOrderAndRefusesAnythingElse) {
  const std::vector<Case> cases = {
      {{}, kRunTheGame, 0, -1, ""},
      {{"--fullscreen"}, kRunTheGame, -1, -1, ""},
      {{"-f"}, kRunTheGame, -1, -1, ""},
      {{"-f", "--window"}, kRunTheGame, 0, -1, ""},
      {{"-w", "-f"}, kRunTheGame, -1, -1, ""},
      {{"--nosound"}, kRunTheGame, 0, 0, ""},
      {{"-f", "--nosound", "-f"}, kRunTheGame, -1, 0, ""},
      {{"--help"}, kPrintHelp, 0, -1, ""},
      {{"-h"}, kPrintHelp, 0, -1, ""},
      {{"--version"}, kPrintVersion, 0, -1, ""},
      {{"--help", "--version"}, kPrintHelp, 0, -1, ""},
      {{"--version", "--help"}, kPrintVersion, 0, -1, ""},
      // Answered before what follows is read, as GNU programs do.
      {{"--help", "--bogus"}, kPrintHelp, 0, -1, ""},
      {{"--bogus"}, kBadCommandLine, 0, -1, "maruk: unknown option '--bogus'"},
      {{"-f", "--bogus", "--help"}, kBadCommandLine, -1, -1, "maruk: unknown option '--bogus'"},
      {{"/some/folder"}, kBadCommandLine, 0, -1, "maruk: unexpected argument '/some/folder'"},
      {{"--nosound", "x"}, kBadCommandLine, 0, 0, "maruk: unexpected argument 'x'"},
      {{"-fw"}, kBadCommandLine, 0, -1, "maruk: unknown option '-fw'"},
      {{"--Help"}, kBadCommandLine, 0, -1, "maruk: unknown option '--Help'"},
      {{"--fullscreen="}, kBadCommandLine, 0, -1, "maruk: unknown option '--fullscreen='"},
      {{"-"}, kBadCommandLine, 0, -1, "maruk: unknown option '-'"},
      {{""}, kBadCommandLine, 0, -1, "maruk: unexpected argument ''"},
      {{"--at", "30", "--replay", "a.mrp"},
       kBadCommandLine,
       0,
       -1,
       "maruk: --at does not go with a replay shown, verified or timed"},
      {{"--verify", "a.mrp", "--at", "0"},
       kBadCommandLine,
       0,
       -1,
       "maruk: --at does not go with a replay shown, verified or timed"},
      {{"--at", "30", "--record", "a.mrp"}, kRunTheGame, 0, -1, ""},
      // A terminal is never driven by what was typed.
      {{"--\x1b[2J"}, kBadCommandLine, 0, -1, "maruk: unknown option '--\\x1B[2J'"},
  };
  // All four fields are compared on refused rows too, because options read before the bad one keep
  // their effect: "--nosound x" is refused with sound already 0.
  for (const Case& c : cases) {
    const CCommandLine line = read(c.args);
    // Failures are labelled with the row's last argument. The row without arguments needs its own
    // label, since back() on an empty vector is undefined.
    const std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(line.request, c.request) << what;
    EXPECT_EQ(line.fullscreen, c.fullscreen) << what;
    EXPECT_EQ(line.sound, c.sound) << what;
    EXPECT_EQ(line.complaint, c.complaint) << what;
  }
  // With a count of 0 there is not even a program name, so the reader must look at the count
  // before it touches the null array.
  EXPECT_EQ(readCommandLine(0, nullptr).request, kRunTheGame);
}

TEST(CommandLine, ModsAreKeptInOrderAsAbsoluteFoldersAndAMissingOneIsRefused) {
  TempDir dir;
  ASSERT_EQ(mkdir("first", 0700), 0);
  ASSERT_EQ(mkdir("second", 0700), 0);
  // A regular file, so that the "--mod plain" row below meets a name that is not a folder; it
  // expects the same complaint as a name that does not exist.
  dir.write("plain", "x");
  const std::string here = std::filesystem::current_path().string();

  // Relative names must come back absolute and in the order given, with the trailing slash of
  // "second/" dropped. The -f between them checks that each --mod takes just one argument and
  // leaves the next option alone.
  const CCommandLine two = read({"--mod", "first", "-f", "--mod", "second/"});
  EXPECT_EQ(two.request, kRunTheGame);
  EXPECT_EQ(two.fullscreen, -1);
  EXPECT_EQ(two.mods, (std::vector<std::string>{here + "/first", here + "/second"}));
  EXPECT_TRUE(read({"-f"}).mods.empty());

  struct Bad {
    std::vector<const char*> args;
    const char* complaint;
  };
  // The last row puts a good folder before the missing one: a single bad folder refuses the whole
  // command line. Its escape byte must appear in the complaint as the four characters \x1B.
  const std::vector<Bad> bad = {
      {{"--mod"}, "maruk: --mod needs a folder"},
      {{"--mod", "nowhere"}, "maruk: no mod folder 'nowhere'"},
      {{"--mod", "plain"}, "maruk: no mod folder 'plain'"},
      {{"--mod", ""}, "maruk: no mod folder ''"},
      {{"--mod", "first", "--mod", "gone\x1b"}, "maruk: no mod folder 'gone\\x1B'"},
  };
  for (const Bad& b : bad) {
    const CCommandLine line = read(b.args);
    EXPECT_EQ(line.request, kBadCommandLine) << b.complaint;
    EXPECT_EQ(line.complaint, b.complaint);
  }
}

// Both ends of the range are accepted, 0 and 3600, while 3600.5 is refused; when --at is repeated
// the last value stands, so 5 then 7 gives 7. The C library's strtod would accept 1e2, nan, inf,
// +3 and a leading space, so those rows hold the reader to digits with at most one point.
TEST(CommandLine, AtTakesSecondsIntoTheLevelAndRefusesAnythingElse) {
  struct At {
    std::vector<const char*> args;
    double at;  // -1: refused
  };
  const std::vector<At> cases = {
      {{}, -1.0},
      {{"--at", "90"}, 90.0},
      {{"--at", "12.5"}, 12.5},
      {{"--at", "0"}, 0.0},
      {{"--at", "3600"}, 3600.0},
      {{"--at", "5", "--at", "7"}, 7.0},
      {{"--at", "3600.5"}, -1.0},
      {{"--at", "-1"}, -1.0},
      {{"--at", "1e2"}, -1.0},
      {{"--at", "nan"}, -1.0},
      {{"--at", "inf"}, -1.0},
      {{"--at", "+3"}, -1.0},
      {{"--at", "3s"}, -1.0},
      {{"--at", ""}, -1.0},
      {{"--at", " 3"}, -1.0},
      {{"--at", "."}, -1.0},
      {{"--at", "1.2.3"}, -1.0},
  };
  for (const At& c : cases) {
    const CCommandLine line = read(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args.back();
    // A negative value in the table has two meanings: a refused argument or, in the row without
    // arguments, no --at at all. Only the first is a bad command line; in both the reader leaves
    // at as -1.
    const bool refused = c.at < 0.0 && !c.args.empty();
    EXPECT_EQ(line.request, refused ? kBadCommandLine : kRunTheGame) << what;
    EXPECT_DOUBLE_EQ(line.at, refused ? -1.0 : c.at) << what;
    if (refused) {
      // In every refused row the last argument is the rejected value, so the label doubles as the
      // text the complaint must quote.
      EXPECT_EQ(line.complaint, "maruk: --at takes seconds from 0 to 3600, not '" + what + "'");
    }
  }
  EXPECT_EQ(read({"--at"}).complaint, "maruk: --at needs seconds");
  EXPECT_EQ(read({"--at"}).request, kBadCommandLine);
}

TEST(CommandLine, HelpListsEveryOptionTheReaderTakes) {
  const std::string help = helpText({"/opt/game/share/maruk", "/src/assets"});
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // help begins with the usage text.
  EXPECT_EQ(help.rfind(usageText(), 0), 0u);
  for (const char* option :
       {"-f, --fullscreen", "-w, --window", "--nosound", "-h, --help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  for (const char* option :
       {"--record FILE", "--replay FILE", "--verify FILE", "--timedemo FILE"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Every word of the usage line is an option the reader takes.
  std::string usage = usageText();
  // Turns the punctuation of the usage line into spaces, so that every option has a space on each
  // side. The newline at the end matters as well: it becomes the space that closes the last word.
  for (char& c : usage) {
    if (c == '[' || c == ']' || c == '|' || c == '\n') c = ' ';
  }
  // Counted so that a usage line in which the loop finds nothing cannot pass. Adding an option to
  // the usage text means raising the expected total below.
  size_t options = 0;
  // A space followed by a dash marks the start of an option; dashes inside a word have no space
  // before them and are passed over. With the space at 5 and the next one at 15, the word starts
  // at 6 and is 15 - 5 - 1 = 9 characters long, as "--nosound" is.
  for (size_t at = usage.find(" -"); at != std::string::npos; at = usage.find(" -", at + 1)) {
    const size_t end = usage.find(' ', at + 1);
    const std::string word = usage.substr(at + 1, end - at - 1);
    // An option shown with FILE takes the next argument.
    if (usage.compare(end, 6, " FILE ") == 0) {
      // The option must both choose a replay mode and keep the file name; given alone, without its
      // file, it must be refused.
      const CCommandLine line = read({word.c_str(), "some.mrp"});
      EXPECT_NE(line.request, kBadCommandLine) << word;
      EXPECT_NE(line.replay, kNoReplay) << word;
      EXPECT_EQ(line.replayFile, "some.mrp") << word;
      EXPECT_EQ(read({word.c_str()}).request, kBadCommandLine) << word;
    } else if (word == "--mod" || word == "--at") {
      // Given a value it takes: a folder that is there, a number of seconds.
      EXPECT_NE(read({word.c_str(), word == "--mod" ? "/" : "1"}).request, kBadCommandLine);
      EXPECT_EQ(read({word.c_str()}).request, kBadCommandLine) << word;
    } else {
      // Only a refusal fails here, because -h, --help and --version rightly ask for something
      // other than running the game.
      EXPECT_NE(read({word.c_str()}).request, kBadCommandLine) << word;
    }
    ++options;
  }
  // -f -w --nosound --mod --at -h --help --version, --record --replay --verify --timedemo
  EXPECT_EQ(options, 12u);
  EXPECT_NE(help.find("--mod DIR"), std::string::npos);
  EXPECT_NE(help.find("--at SECONDS"), std::string::npos);
  EXPECT_NE(help.find("/opt/game/share/maruk"), std::string::npos);
  EXPECT_NE(help.find("/src/assets"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(usageText().back(), '\n');
  EXPECT_EQ(versionText("1.2.3"), "Maruk Alpha 1.2.3\n");
}

}  // namespace
