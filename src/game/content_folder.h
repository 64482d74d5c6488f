#pragma once
// Where the game's content is, and the step into it before anything else starts.
//
// Every loader names its files relative to the working folder ("Graphics/...", "Data/...", the
// map file), so the game runs in the folder that holds them. Called once by main, before the
// platform starts: nothing has opened a window or waits for a key yet, so a game without
// content can still leave with one line and a failed status.
//
// The order: the working folder when it holds the content (an unpacked tree, the tests); else
// the data folder installed with this executable, found from the executable's own place so that
// a moved prefix keeps working; else, for an executable still in the build tree it was made
// in, that tree's source assets/.

#include <cstdint>
#include <string>
#include <vector>

struct CContentPlaces {
  std::string working;       // the folder the game was started in
  std::string program;       // the folder of the running executable; empty when unknown
  std::string installed;     // the installed data folder, relative to `program`
  std::string buildTree;     // the folder the executable was built in
  std::string sourceAssets;  // the assets/ of the source that build tree was made from
};

// -1 when the folder holds the map file and the Graphics, Sound, Data and Path folders, else 0.
int32_t holdsContent(const std::string& folder);
// The parts of the content the folder holds ("Data/", "Path/", the map file...), in the order
// holdsContent looks for them; empty for none.
std::vector<std::string> contentPartsIn(const std::string& folder);
// For a working folder that holds part of the content but not all of it, while the game runs on
// the content in `used`: one line that says so, and how to run the folder as a mod. Empty when
// the folder holds all or none of it, or is one of the mods.
std::string partialFolderLine(const std::string& working, const std::string& used,
                              const std::vector<std::string>& mods);
// The first folder of the order above that holds the content, empty when none does. `looked`
// receives every folder tried, in order.
std::string findContentFolder(const CContentPlaces& places, std::vector<std::string>& looked);
// The folder of the running executable, empty when the system does not say.
std::string programFolder();
// Finds the content and makes its folder the working folder: -1. When there is none (or it
// cannot be entered), one line on standard error names every folder tried: 0.
int32_t enterContentFolder(const CContentPlaces& places);
