/*
 * Turns the program's arguments into one CCommandLine and writes the texts for help, version and
 * usage. readCommandLine goes from left to right and looks up each argument in two tables, first
 * the options that take a replay file, then the rest. The first mistake ends the reading with
 * kBadCommandLine and a complaint to print. The help is built from the same two tables, so a new
 * row shows up there by itself.
 */
#include "game/command_line.h"

#include <cstring>

#include "base/content_mods.h"
#include "base/plain_name.h"
#include "base/text_number.h"

namespace {

constexpr const char* kUsage =
    "Usage: maruk [-f | -w] [--nosound] [--mod DIR]... [--at SECONDS] [-h | --help | --version]\n";
constexpr const char* kReplayUsage =
    "       maruk [--record FILE | --replay FILE | --verify FILE | --timedemo FILE]\n";

// Each action needs its case in readCommandLine's switch; a row in the table alone would be
// accepted and do nothing.
enum OptionAction : int32_t { kFullscreen, kWindow, kNoSound, kMod, kAt, kHelp, kVersion };

struct Option {
  OptionAction action;
  const char* shortName;  // null: none
  const char* longName;
  const char* value;  // the name of the value that follows it; null: none
  const char* help;
};

// One table for the reading and the help, so that --help lists every option.
constexpr Option kOptions[] = {
    {kFullscreen, "-f", "--fullscreen", nullptr, "start in fullscreen"},
    {kWindow, "-w", "--window", nullptr, "start in a window (the default)"},
    {kNoSound, nullptr, "--nosound", nullptr, "play without sound: no sound device is opened"},
    {kMod, nullptr, "--mod", "DIR", "lay DIR over the game's files; each save in it reloads"},
    {kAt, nullptr, "--at", "SECONDS", "start play SECONDS into the level, where reloads return"},
    {kHelp, "-h", "--help", nullptr, "show this help and exit"},
    {kVersion, nullptr, "--version", nullptr, "show the version and exit"},
};

// The options that take a file, the replays'.
struct FileOption {
  ReplayRequest request;
  const char* longName;
  const char* help;
};

constexpr FileOption kFileOptions[] = {
    {kRecordReplay, "--record", "keep this run's plays in FILE"},
    {kShowReplay, "--replay", "show the replay in FILE, then the menu"},
    {kVerifyReplay, "--verify", "check that FILE plays back exactly, without a window"},
    {kTimeReplay, "--timedemo", "play FILE back flat out and print the frame rate"},
};

const FileOption* fileOptionNamed(const char* argument) {
  for (const FileOption& o : kFileOptions) {
    if (std::strcmp(argument, o.longName) == 0) return &o;
  }
  return nullptr;
}

const Option* optionNamed(const char* argument) {
  for (const Option& o : kOptions) {
    if (std::strcmp(argument, o.longName) == 0 ||
        (o.shortName && std::strcmp(argument, o.shortName) == 0)) {
      return &o;
    }
  }
  return nullptr;
}

// A plain decimal number of seconds within the cap ("90", "12.5"), else -1: digits and a point
// only, so no sign, space, exponent or word that the data files' reader would take.
double secondsIn(const char* text) {
  const std::string digits(text);
  // "-5" and "1e3" fail on their characters. The length test then demands that the number reader
  // takes the whole text, not just its beginning.
  if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string::npos ||
      numberLength(digits) != digits.size()) {
    return -1.0;
  }
  const double seconds = textToNumber(digits);
  // Accepted text has no sign, so a negative result can only mean refusal.
  return seconds <= kMaxAtSeconds ? seconds : -1.0;
}

}  // namespace

CCommandLine readCommandLine(int argc, const char* const* argv) {
  CCommandLine line;
  // Starts at 1 because argv[0] is the program's own name. A null argv or a null entry ends the
  // loop like the end of the list.
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    const char* a = argv[i];
    if (const FileOption* f = fileOptionNamed(a)) {
      // The file name is taken as it comes, even if it begins with a dash, so "--replay --help"
      // names a file called "--help".
      if (i + 1 >= argc || !argv[i + 1]) {
        line.request = kBadCommandLine;
        line.complaint = std::string("maruk: ") + f->longName + " needs a file";
        return line;
      }
      // There is one request and one file: a second replay option replaces the first, whichever
      // kinds they are.
      line.replay = f->request;
      line.replayFile = argv[++i];
      continue;
    }
    const Option* o = optionNamed(a);
    if (!o) {
      line.request = kBadCommandLine;
      // "-x" is called an unknown option, "level" an unexpected argument. The text is escaped
      // before it goes into the message.
      line.complaint = std::string("maruk: ") +
                       (a[0] == '-' ? "unknown option '" : "unexpected argument '") +
                       escapedText(a) + "'";
      return line;
    }
    switch (o->action) {
      case kFullscreen:
        // Yes is -1 and no is 0 here. With both -f and -w given, the later one wins.
        line.fullscreen = -1;
        break;
      case kWindow:
        line.fullscreen = 0;
        break;
      case kNoSound:
        line.sound = 0;
        break;
      case kMod: {
        const char* folder = i + 1 < argc ? argv[i + 1] : nullptr;
        // An empty result stands for a missing argument as well as a folder that modFolder turns
        // down; the null check on folder below tells the two apart for the message.
        const std::string mod = folder ? modFolder(folder) : "";
        if (mod.empty()) {
          line.request = kBadCommandLine;
          line.complaint = folder ? "maruk: no mod folder '" + escapedText(folder) + "'"
                                  : std::string("maruk: --mod needs a folder");
          return line;
        }
        ++i;
        // Mods add up in the order given, unlike the other options, where the last one counts.
        line.mods.push_back(mod);
        break;
      }
      case kAt: {
        const char* seconds = i + 1 < argc ? argv[i + 1] : nullptr;
        // A missing value and a refused one both become -1.0, so one test catches them. "0"
        // passes, being a valid start.
        line.at = seconds ? secondsIn(seconds) : -1.0;
        if (line.at < 0.0) {
          line.request = kBadCommandLine;
          line.complaint = seconds ? "maruk: --at takes seconds from 0 to 3600, not '" +
                                         escapedText(seconds) + "'"
                                   : std::string("maruk: --at needs seconds");
          return line;
        }
        ++i;
        break;
      }
      case kHelp:
        // Returns at once, so nothing after it is checked: "--help --bad" shows the help, while
        // "--bad --help" complains.
        line.request = kPrintHelp;
        return line;
      case kVersion:
        line.request = kPrintVersion;
        return line;
    }
  }
  // A replay's plays start at the level's start, as they were played.
  if (line.at >= 0.0 && line.replay != kNoReplay && line.replay != kRecordReplay) {
    // Tested after the loop so that --at and the replay option may come in either order. Recording
    // is let through.
    line.request = kBadCommandLine;
    line.complaint = "maruk: --at does not go with a replay shown, verified or timed";
  }
  return line;
}

std::string helpText(const std::vector<std::string>& contentFolders) {
  std::string text = std::string(kUsage) + kReplayUsage +
                     "Maruk Alpha, a vertically scrolling shoot-'em-up.\n"
                     "\n";
  for (const Option& o : kOptions) {
    // Four spaces stand in for a missing short name, as wide as "-f, ", so the long names line up.
    std::string names = o.shortName ? std::string(o.shortName) + ", " + o.longName
                                    : std::string("    ") + o.longName;
    if (o.value) names += std::string(" ") + o.value;
    // Pads the names to a 20-character column and would cut longer ones. The longest now, "
    // --timedemo FILE", has 19, which leaves one space before its help.
    names.resize(20, ' ');
    text += "  " + names + o.help + "\n";
  }
  for (const FileOption& o : kFileOptions) {
    std::string names = std::string("    ") + o.longName + " FILE";
    names.resize(20, ' ');
    text += "  " + names + o.help + "\n";
  }
  text +=
      "\n"
      "Arrow keys steer, Z fires, P pauses, Esc leaves play and quits from the menu.\n"
      "F11 toggles fullscreen, Alt+F4 quits, Ctrl+F4 restarts. A game controller works too.\n"
      "\n"
      "The game reads its content from the working folder when it holds it";
  for (size_t i = 0; i < contentFolders.size(); ++i) {
    // Folders A and B read ", else from", A, "or B", each folder on its own line. With none, the
    // sentence simply ends at the full stop added below.
    text += i == 0 ? ", else from\n  " : ",\n  or ";
    text += contentFolders[i];
  }
  return text + ".\n";
}

std::string versionText(const std::string& version) {
  return "Maruk Alpha " + version + "\n";
}

std::string usageText() {
  return std::string(kUsage) + kReplayUsage;
}
