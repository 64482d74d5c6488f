#pragma once
// Mod folders laid over the game's content. A file a mod holds replaces the game's file of the
// same name; a later mod lies over an earlier one; everything else comes from the game. Every
// content open goes through contentPath (openRegularFile calls it), so no loader knows of mods.
//
// Only relative names without a ".." part are looked up in the mods: a mod can never reach
// outside its own folder. A name a mod holds in any form (a FIFO, a folder, a dangling link)
// is the mod's, and is then refused by the regular-file rule instead of falling through to the
// game's file.

#include <cstdint>
#include <string>
#include <vector>

// The folder as a mod: absolute and tidy, so that it stays right when the working folder
// changes; empty when it is no folder.
std::string modFolder(const std::string& given);
// The mods in order, each an absolute folder (read before the game enters its content folder).
// An empty list turns the overlay off.
void setContentMods(const std::vector<std::string>& folders);
const std::vector<std::string>& contentMods();
// The file to open for a content name: the last mod's that holds it, else the name itself.
std::string contentPath(const std::string& name);
// The names of the entries in folder, in the game's folder and every mod's, sorted, each once.
std::vector<std::string> contentFolderNames(const std::string& folder);
// A fingerprint of everything in the mods' folders: every entry's name, kind, size and times of
// change (of its bytes and of its entry), at most kModWatchEntries of them. It changes when a file
// of a mod is saved, added, removed or renamed; 0 without mods. The folders of a mod are walked, so
// it is meant for a few polls a second over the small folders of a mod, not for every frame.
constexpr int32_t kModWatchEntries = 4096;
uint64_t contentModsStamp();
