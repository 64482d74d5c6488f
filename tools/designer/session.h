#pragma once
// The game record made ready to read a game folder as buildGame reads it, on the scripted
// platform: no window opens, nothing sleeps, and the sound kit runs on a device that plays
// nothing, so sound files are decoded as the game decodes them. The folder read is the working
// folder, as for the game.

#include <set>
#include <string>
#include <vector>

#include "report.h"

struct CSpriteSheet;

struct CCheck {
  CReport report;
  // Files of Graphics/ and Sound/ already reported as missing, so that the game's own message
  // about the same file is not repeated.
  std::set<std::string> missingAssets;
};

// withSound 0 leaves the sound kit stopped: every sound then fails to load, silently.
void openSession(int32_t withSound);
void closeSession();
// Lines the game printed on its text output since the session opened or since the last take.
std::vector<std::string> takePrintedLines();
// The file a line the game printed is about ("Graphics/menu_iter2.bmp"), or empty.
std::string assetOfMessage(const std::string& line);

// The image store's sheet of that name, or null when it did not load.
CSpriteSheet* loadedSheet(const std::string& name);
// -1 when the sound manager holds the effect of that name.
int32_t effectLoaded(const std::string& name);
