#pragma once
// Flight paths: a readable source (nodes, arcs, mirrored copies, loops) written out as the
// game's ".path" files, and a simulation of the enemy steering that follows them.

#include <map>
#include <string>
#include <vector>

struct PathNode {
  double x = 0, y = 0;
  int name = 0;
  bool fire = false;
  int altgate = -1, altnext = 0, incBranch = 0;
};

using PathSet = std::map<std::string, std::vector<PathNode>>;

bool parsePaths(const std::string& sourceFile, PathSet& paths);
bool writePaths(const PathSet& paths, const std::string& pathFolder);

// What an enemy of the given build does on a path, frame by frame as the game steps it.
struct FlightReport {
  double visibleTime = 0;  // seconds with some of its cell on screen
  double totalTime = 0;    // until the path ends
  int shots = 0;           // fire orders reached
  bool endsOffScreen = false;
  bool everVisible = false;
  double firstShot = -1;
};

struct EnemyBuild {
  double width = 0, height = 0, offsetX = 0, offsetY = 0;
  double maxVelocity = 0, acceleration = 0;
};

FlightReport simulateFlight(const std::vector<PathNode>& path, const EnemyBuild& enemy,
                            double offsetX, double offsetY, double frameTime);
