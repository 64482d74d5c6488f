#include "game/command_line.h"

#include <cstring>

CommandLineRequest readCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return kPrintHelp;
    if (std::strcmp(argv[i], "--version") == 0) return kPrintVersion;
  }
  return kRunTheGame;
}

std::string helpText(const std::vector<std::string>& contentFolders) {
  std::string text =
      "Usage: maruk [--help | --version]\n"
      "Maruk Alpha, a vertically scrolling shoot-'em-up.\n"
      "\n"
      "Arrow keys steer, Z fires, P pauses, Esc leaves play and quits from the menu.\n"
      "F11 toggles fullscreen, Alt+F4 quits, Ctrl+F4 restarts. A game controller works too.\n"
      "\n"
      "The game reads its content from the working folder when it holds it";
  for (size_t i = 0; i < contentFolders.size(); ++i) {
    text += i == 0 ? ", else from\n  " : ",\n  or ";
    text += contentFolders[i];
  }
  return text + ".\n";
}

std::string versionText(const std::string& version) {
  return "Maruk Alpha " + version + "\n";
}
