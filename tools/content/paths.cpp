/*
 * Reads the flight path source line by line into a map of node lists, writes each list out as its
 * own text file, and flies a simulated enemy along one list to count its shots and time in view.
 * Nodes are named from 1 in list order, and a loop jumps to such a name, not to an index. Parsing
 * stops at the first bad line and leaves the map partly filled, so the paths count only when it
 * returned true.
 */
#include "paths.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/playfield_size.h"
#include "common.h"

namespace {

// Drops a trailing ".0", so 96.04 becomes "96". A tiny negative such as -0.04 prints as "-0.0", is
// cut to "-0" and ends as "0".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.erase(s.size() - 2);
  if (s == "-0") s = "0";
  return s;
}

// Only ever sets fire to true, so the caller must start it as false. No words left from index from
// on is valid.
bool parseNodeOptions(const SourceLine& line, const std::vector<std::string>& w, size_t from,
                      bool& fire) {
  for (size_t i = from; i < w.size(); ++i) {
    if (w[i] == "fire") {
      fire = true;
    } else {
      return fail(line, "unknown node option " + w[i]);
    }
  }
  return true;
}

}  // namespace

bool parsePaths(const std::string& sourceFile, PathSet& paths) {
  std::vector<SourceLine> lines;
  if (!readLines(sourceFile, lines)) return false;
  // Points into the map, whose elements stay put when others are added. Null means no path is
  // open.
  std::vector<PathNode>* current = nullptr;
  int loopStart = -1;
  for (const SourceLine& line : lines) {
    std::vector<std::string> w = words(line.text);
    if (w.empty()) continue;
    if (w[0] == "path") {
      if (w.size() != 2) return fail(line, "path NAME");
      if (paths.count(w[1])) return fail(line, "path " + w[1] + " defined twice");
      current = &paths[w[1]];
      // A loop left open in the previous path must not reach into this one.
      loopStart = -1;
    } else if (w[0] == "mirror" || w[0] == "shift") {
      // mirror NEW OLD: left and right swapped. shift NEW OLD DX DY: moved.
      double dx = 0, dy = 0;
      bool shift = w[0] == "shift";
      // The word count is tested first, since the later tests index into w.
      if (w.size() != (shift ? 5u : 3u) || !paths.count(w[2]) ||
          (shift && (!parseNumber(w[3], dx) || !parseNumber(w[4], dy)))) {
        return fail(line, shift ? "shift NEW OLD DX DY" : "mirror NEW OLD");
      }
      // The copy keeps names, fire marks and loop jumps; these stay right because names count
      // within one path.
      std::vector<PathNode> copy = paths[w[2]];
      for (PathNode& n : copy) {
        if (shift) {
          n.x += dx;
          n.y += dy;
        } else {
          n.x = kPlayfieldWidth - n.x;
        }
      }
      paths[w[1]] = copy;
      // A copy is complete: nodes after it need a new path line.
      current = nullptr;
    } else if (!current) {
      return fail(line, w[0] + " outside a path");
    } else if (w[0] == "node") {
      PathNode n;
      if (w.size() < 3 || !parseNumber(w[1], n.x) || !parseNumber(w[2], n.y)) {
        return fail(line, "node X Y [fire]");
      }
      if (!parseNodeOptions(line, w, 3, n.fire)) return false;
      n.name = static_cast<int>(current->size()) + 1;
      current->push_back(n);
    } else if (w[0] == "arc") {
      // arc CX CY R FROM TO STEPS [fire]: nodes round a circle, angles in degrees clockwise
      // from the right (90 is straight down); the first node is one step past FROM.
      double cx, cy, r, a0, a1;
      int steps;
      if (w.size() < 7 || !parseNumber(w[1], cx) || !parseNumber(w[2], cy) ||
          !parseNumber(w[3], r) || !parseNumber(w[4], a0) || !parseNumber(w[5], a1) ||
          !parseInt(w[6], steps) || steps < 1) {
        return fail(line, "arc CX CY R FROM TO STEPS [fire]");
      }
      bool fire = false;
      if (!parseNodeOptions(line, w, 7, fire)) return false;
      for (int i = 1; i <= steps; ++i) {
        // From 0 to 90 in 3 steps gives 30, 60 and 90 degrees. With TO below FROM the arc runs the
        // other way.
        double a = (a0 + (a1 - a0) * i / steps) * std::numbers::pi / 180;
        PathNode n;
        n.x = cx + r * std::cos(a);
        n.y = cy + r * std::sin(a);
        // Only the arc's last node fires, so one arc gives one order however many steps it has.
        n.fire = fire && i == steps;
        n.name = static_cast<int>(current->size()) + 1;
        current->push_back(n);
      }
    } else if (w[0] == "loop") {
      // loop: the next node starts a stretch that "again N" sends the enemy round N more times.
      loopStart = static_cast<int>(current->size()) + 1;
    } else if (w[0] == "again") {
      int times = 0;
      if (w.size() != 2 || !parseInt(w[1], times) || loopStart < 0 || current->empty()) {
        return fail(line, "again N, after a loop and at least one node");
      }
      PathNode& last = current->back();
      // The gate sits on the stretch's last node. With "again 2" the enemy jumps back twice, so it
      // flies the stretch three times in all.
      last.altgate = times;
      last.altnext = loopStart;
      last.incBranch = 1;
      loopStart = -1;
    } else {
      return fail(line, "unknown command " + w[0]);
    }
  }
  return true;
}

bool writePaths(const PathSet& paths, const std::string& pathFolder) {
  for (const auto& [name, nodes] : paths) {
    std::string out = "// " + name + ": made by the content generator from tools/sources/paths.\n";
    for (const PathNode& n : nodes) {
      out += "node\n";
      out += "\tname=" + std::to_string(n.name) + "\n";
      out += "\tx=" + number(n.x) + "\n";
      out += "\ty=" + number(n.y) + "\n";
      if (n.fire) out += "\tfire=true\n";
      // A negative altgate marks a node without a jump; the three loop lines appear only together.
      if (n.altgate >= 0) {
        out += "\taltgate=" + std::to_string(n.altgate) + "\n";
        out += "\taltnext=" + std::to_string(n.altnext) + "\n";
        out += "\tincbranchvar=" + std::to_string(n.incBranch) + "\n";
      }
    }
    if (!writeText(pathFolder + "/" + name + ".path", out)) return false;
  }
  return true;
}

// Steps the flight in frames of dt, which must be above zero for time to advance. It gives up
// after 120 simulated seconds, and totalTime then stays 0.
FlightReport simulateFlight(const std::vector<PathNode>& path, const EnemyBuild& e, double offX,
                            double offY, double dt) {
  FlightReport r;
  if (path.empty() || e.maxVelocity <= 0) return r;
  // Written coordinates are rounded to tenths, as the files hold them.
  auto at = [&](size_t i) {
    return std::make_pair(std::round(path[i].x * 10) / 10, std::round(path[i].y * 10) / 10);
  };
  // Turns a node name into its index; -1 for an unknown name ends the flight.
  auto find = [&](int name) {
    for (size_t i = 0; i < path.size(); ++i) {
      if (path[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  double px = at(0).first + offX, py = at(0).second + offY;  // pos (drawn)
  // With the timer at 0 the first frame already counts node 0 as reached, so a fire mark there
  // shoots at time 0.
  double nx = px, ny = py, vx = 0, vy = 0, timer = 0;
  int target = 0, branch = 0;
  for (double t = 0; t < 120; t += dt) {
    if (target < 0) {
      r.totalTime = t;
      break;
    }
    const auto [tnx, tny] = at(static_cast<size_t>(target));
    // Half the size is taken off so that the enemy's middle, not its corner, heads for the node.
    double tx = tnx + offX - e.width / 2, ty = tny + offY - e.height / 2;
    double a = std::atan2(ty - ny, tx - nx);
    vx += std::cos(a) * e.acceleration * dt;
    vy += std::sin(a) * e.acceleration * dt;
    double speed = std::sqrt(vx * vx + vy * vy);
    // Scaling both parts keeps the direction: 30 and 40 make speed 50, and a limit of 25 turns
    // them into 15 and 20.
    if (speed > e.maxVelocity) {
      vx *= e.maxVelocity / speed;
      vy *= e.maxVelocity / speed;
    }
    timer -= dt;
    // A node is reached when its time runs out, however far away the enemy still is.
    if (timer <= 0) {
      const PathNode& n = path[static_cast<size_t>(target)];
      if (n.fire) {
        ++r.shots;
        if (r.firstShot < 0) r.firstShot = t;
      }
      if (n.altgate >= 0 && branch < n.altgate) {
        branch += n.incBranch;
        target = find(n.altnext);
      } else {
        target = target + 1 < static_cast<int>(path.size()) ? target + 1 : -1;
      }
      if (target >= 0) {
        const auto [gx, gy] = at(static_cast<size_t>(target));
        double dx = gx + offX - (px + e.width / 2), dy = gy + offY - (py + e.height / 2);
        // Straight-line time at top speed plus a tenth: 220 units at speed 100 give 2.42 seconds.
        timer = std::sqrt(dx * dx + dy * dy) / e.maxVelocity * 1.1;
      }
    }
    nx += vx * dt;
    ny += vy * dt;
    px = nx;
    py = ny;
    double cx = px - e.offsetX, cy = py - e.offsetY;
    bool visible = cx + 32 > 0 && cy + 32 > 0 && cx < kPlayfieldWidth && cy < kPlayfieldHeight;
    if (visible) {
      r.visibleTime += dt;
      r.everVisible = true;
    }
    // Overwritten every frame, so the last frame flown decides.
    r.endsOffScreen = !visible;
  }
  return r;
}
