#pragma once
// The prototype tables: checked against everything else the generator made, then copied into
// the game's Data folder as they stand.

#include <map>
#include <string>
#include <vector>

#include "paths.h"

struct Table {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;  // switched-on rows, by lower-case key
};

bool readTable(const std::string& path, Table& table);

// Checks names, sheets, sounds and paths across the three tables, flies every attack word and
// the demo's streams, and copies the tables to dataFolder. Prints a flight report.
bool checkAndCopyData(const std::string& sourceFolder, const std::string& assetsFolder,
                      const PathSet& paths);
