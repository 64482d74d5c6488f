/*
 * Goes through a path file twice: line by line, to find text the reader drops or takes otherwise
 * than it looks, and then as the nodes parsePath builds, to find branches and flights that go
 * wrong. The line pass keeps one NodeLines for each node line, and the i-th of them belongs to the
 * i-th parsed node; the branch and flight checks lean on that match to put a line number on a
 * node. checkPathFiles gathers the names from the game's folder and the mods' and hands them to
 * checkPathFile one at a time.
 */
#include "check_paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

#include "base/content_mods.h"
#include "base/lower_case.h"
#include "base/playfield_size.h"
#include "base/text_file.h"
#include "check_data.h"
#include "path_walk.h"
#include "paths/path_node.h"

namespace {

struct NodeLines {
  int32_t line = 0;
  std::map<std::string, int32_t> keys;  // key, line of its last attribute
};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Exact comparison, meant for two fresh nodes that each had one attribute applied; the links
// `next` and `altNode` are left out.
bool sameNode(const CPathNode& a, const CPathNode& b) {
  return a.x == b.x && a.y == b.y && a.name == b.name && a.fire == b.fire &&
         a.altgate == b.altgate && a.altnext == b.altnext && a.setBranchVar == b.setBranchVar &&
         a.incBranchVar == b.incBranchVar && a.branchValue == b.branchValue;
}

// Half-open: 0 is inside, the full width or height is outside.
bool inPlayfield(const CPathNode& node) {
  return node.x >= 0.0 && node.x < kPlayfieldWidth && node.y >= 0.0 && node.y < kPlayfieldHeight;
}

std::string at(const CPathNode& node) {
  return "(" + number(node.x) + ", " + number(node.y) + ")";
}

// A line the reader passes over: say so when it looks like something the reader would take.
void checkIgnoredLine(CReport& report, const std::string& file, int32_t line,
                      const std::string& text) {
  const std::string rest = trimmed(text);
  if (rest.empty() || startsWith(rest, "//")) return;
  // Any case counts, so an indented "Node" is caught too; substr stops at the end of a line
  // shorter than four characters.
  const bool looksLikeNode = lowerCase(rest.substr(0, 4)) == "node";
  if (text[0] == '\t') {
    reportWarning(report, file, line,
                  looksLikeNode ? "a TAB before \"node\": this line starts no node"
                                : "a TAB line without \"=\": the reader ignores it");
  } else if (text[0] == ' ') {
    if (looksLikeNode) {
      reportWarning(report, file, line,
                    "indented \"node\" line: only a line that begins with \"node\" starts a node");
    } else if (rest.find('=') != std::string::npos) {
      reportWarning(report, file, line,
                    "indented with spaces, not a TAB: the reader ignores the attribute");
    }
  } else if (rest.find('=') != std::string::npos &&
             std::isalpha(static_cast<unsigned char>(text[0]))) {
    // Only lines that begin with a letter and hold "=" get here; other unindented text passes
    // without a word. The cast matters because isalpha is undefined for negative char values.
    reportWarning(report, file, line, "attribute without a TAB in front: the reader ignores it");
  }
}

// An attribute's value and uncut value as the file has them: the reader lower-cases both, and a
// message quoting "14o" for a written 14O sends the designer looking for a letter that is not
// there. The case is all that differs, so the lengths are the reader's.
CPathLine asWritten(const std::string& text, const CPathLine& read) {
  CPathLine written = read;
  const size_t equals = text.find('=', 1);
  if (equals == std::string::npos) return written;
  size_t from = equals + 1, to = text.size();
  while (from < to && text[from] == ' ') ++from;
  while (to > from && text[to - 1] == ' ') --to;
  // Another length means the two were not cut alike, so the reader's own text is quoted instead.
  if (to - from != read.uncut.size()) return written;
  written.uncut = text.substr(from, to - from);
  // The value is the front part of the uncut text: for "x=14O // a" the uncut text is "14O // a"
  // and the reader's value "14o " has four characters, which gives "14O ".
  written.value = written.uncut.substr(0, read.value.size());
  return written;
}

// Judges by `read`, the text the reader works with; `written` serves the quotes and numberMisread.
void checkAttribute(CReport& report, const std::string& file, int32_t line, const CPathLine& read,
                    const CPathLine& written, NodeLines& node) {
  const CPathKey* key = findPathKey(read.key);
  if (!key) {
    reportWarning(report, file, line,
                  "key " + quoted(read.key) + " is not one the reader knows: it is ignored");
    return;
  }
  const auto repeated = node.keys.find(read.key);
  if (repeated != node.keys.end()) {
    reportWarning(report, file, line,
                  quoted(read.key) + " again: this value replaces the one of line " +
                      std::to_string(repeated->second));
  }
  node.keys[read.key] = line;

  // The comment is cut after the trimming, so the space before "//" stays in the value.
  const std::string value = trimmed(read.value);
  if (read.value != read.uncut && value != read.value) {
    // Applies the value with and without the space to two fresh nodes and compares the results, so
    // a space that changes nothing is not reported. For a flag, "true " against "true" is a change
    // that counts.
    CPathNode asRead, asMeant;
    key->apply(asRead, read.value);
    key->apply(asMeant, value);
    if (!sameNode(asRead, asMeant)) {
      reportError(report, file, line,
                  "the space before \"//\" stays in the value: " + read.key + " " +
                      quoted(written.value) + " is not " + quoted(trimmed(written.value)) +
                      (key->kind == kPathFlagKey ? ", so the node does not " + read.key : ""));
      // Returns so that the same value does not get a second message from the checks below.
      return;
    }
  }
  if (key->kind == kPathFlagKey) {
    // "false" is accepted in silence as a plain no; any other word, "yes" for instance, also
    // leaves the flag off and earns a warning.
    if (read.value != "true" && read.value != "false") {
      reportWarning(report, file, line,
                    read.key + " " + quoted(written.value) +
                        " is not \"true\": the node does not " + read.key);
    }
    return;
  }
  const std::string misread = numberMisread(read.value, written.value);
  if (!misread.empty()) {
    reportWarning(report, file, line, read.key + " " + quoted(written.value) + " " + misread);
  }
}

// The line of the first of those attributes the node has, else that of its node line.
int32_t attributeLine(const NodeLines& node, std::initializer_list<const char*> keys) {
  // The order of `keys` is the order of preference, not of lines in the file.
  for (const char* key : keys) {
    const auto it = node.keys.find(key);
    if (it != node.keys.end()) return it->second;
  }
  return node.line;
}

void checkBranches(CReport& report, const std::string& file, CPathNode* first,
                   const std::vector<const CPathNode*>& nodes,
                   const std::vector<NodeLines>& lines) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CPathNode& node = *nodes[i];
    const auto& keys = lines[i].keys;
    if (node.altgate < 0) {
      std::string orphans;
      int32_t line = 0;
      for (const char* key : {"altnext", "setbranchvar", "incbranchvar"}) {
        if (!keys.count(key)) continue;
        orphans += std::string(orphans.empty() ? "" : " and ") + key;
        if (line == 0 || keys.at(key) < line) line = keys.at(key);  // the first of them
      }
      if (!orphans.empty()) {
        reportWarning(report, file, line,
                      orphans + " without an altgate of 0 or more: the node has no branch");
      }
      continue;
    }
    if (node.setBranchVar == -1 && node.incBranchVar == -1) {
      // The later line wins, and attributeLine falls back to the node line, which comes before
      // both.
      const int32_t line = std::max(attributeLine(lines[i], {"setbranchvar"}),
                                    attributeLine(lines[i], {"incbranchvar"}));
      reportWarning(report, file, line,
                    "both setbranchvar and incbranchvar: the branch sets the variable to " +
                        std::to_string(node.branchValue) + ", the value of the later one");
    }
    // Without an altnext line the branch leads to the default name: the altgate opens it.
    const int32_t line = attributeLine(lines[i], {"altnext", "altgate"});
    if (!node.altNode) {
      reportError(report, file, line,
                  "altnext " + std::to_string(node.altnext) +
                      " names no node: taking the branch ends the path");
      continue;
    }
    // One match is the target itself, so only a count above 1 makes the name ambiguous.
    size_t named = 0;
    for (const CPathNode* other = first; other; other = other->next) {
      if (other->name == node.altnext) ++named;
    }
    if (named > 1) {
      const auto target = std::find(nodes.begin(), nodes.end(), node.altNode) - nodes.begin();
      reportWarning(report, file, line,
                    std::to_string(named) + " nodes are named " + std::to_string(node.altnext) +
                        ": altnext leads to the first of them, on line " +
                        std::to_string(lines[static_cast<size_t>(target)].line));
    }
  }
}

// Needs at least one node, as it takes nodes.front() without a test; checkPathFile sees to that.
void checkFlight(CReport& report, const std::string& file,
                 const std::vector<const CPathNode*>& nodes, const std::vector<NodeLines>& lines) {
  auto lineOf = [&](const CPathNode* node) {
    return lines[static_cast<size_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin())]
        .line;
  };
  const CPathWalk walk = walkPath(nodes.front(), kWalkLimit);
  // A node can come up several times with different branch variables, so a branch counts as taken
  // if a single visit took it.
  std::set<const CPathNode*> reached, branched;
  for (const CReachedNode& r : walk.reached) {
    reached.insert(r.node);
    if (r.branched) branched.insert(r.node);
  }
  // The last node reached is where the walk ended, looped, gave up or overflowed, so the reports
  // below point at its line.
  const CReachedNode& last = walk.reached.back();
  switch (walk.end) {
    case kWalkEnds:
      if (inPlayfield(*last.node)) {
        reportWarning(report, file, lineOf(last.node),
                      "the flight ends here, at " + at(*last.node) +
                          " inside the playfield: enemies vanish in view");
      }
      break;
    case kWalkLoops:
      // The same node with the same branch variable must go on the same way again, which is what
      // makes the loop endless.
      reportWarning(report, file, lineOf(last.node),
                    "the flight never ends: it comes back to this node with branch variable " +
                        std::to_string(last.branchVar) + ", so enemies circle for ever");
      break;
    case kWalkTooLong:
      reportWarning(report, file, lineOf(last.node),
                    "the flight does not end within " + std::to_string(kWalkLimit) + " nodes");
      break;
    case kWalkOverflows:
      reportError(report, file, lineOf(last.node),
                  "the branch variable leaves the 32-bit range here");
      break;
  }
  if (inPlayfield(*nodes.front())) {
    reportWarning(report, file, lines.front().line,
                  "the flight starts at " + at(*nodes.front()) +
                      " inside the playfield: enemies appear out of nowhere");
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CPathNode* node = nodes[i];
    if (!reached.count(node)) {
      reportWarning(report, file, lines[i].line,
                    "node " + std::to_string(node->name) + " is never reached");
    } else if (node->altgate >= 0 && node->altNode && !branched.count(node) &&
               walk.end != kWalkTooLong) {
      // Held back after kWalkTooLong, where a later lap could still open the gate, and asked only
      // of reached nodes, as an unreached one has its own warning.
      reportWarning(report, file, attributeLine(lines[i], {"altgate"}),
                    "the branch to node " + std::to_string(node->altNode->name) + " (gate " +
                        std::to_string(node->altgate) + ") is never taken");
    }
  }
}

}  // namespace

void checkPathFile(CCheck& check, const std::string& file) {
  CReport& report = check.report;
  std::string bytes;
  if (!readFileBytes(file, bytes)) {
    reportError(report, file, 0, "cannot be read");
    return;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    reportWarning(report, file, 1,
                  "starts with a byte-order mark, which the path reader does not skip: it "
                  "reads the first line as text");
  }
  std::vector<NodeLines> lines;
  const std::vector<std::string> text = splitLines(bytes);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto line = static_cast<int32_t>(i + 1);
    const CPathLine read = readPathLine(text[i]);
    if (read.kind == kPathNodeLine) {
      // Opens the entry that the attribute lines after it add their keys to, through lines.back().
      lines.push_back(NodeLines{line, {}});
    } else if (read.kind == kPathIgnoredLine) {
      checkIgnoredLine(report, file, line, text[i]);
    } else if (lines.empty()) {
      reportWarning(report, file, line,
                    "attribute before the first node line: the reader ignores it");
    } else {
      checkAttribute(report, file, line, read, asWritten(text[i], read), lines.back());
    }
  }

  // `nodes` only borrows from this list, so freePath has to come after the last check.
  CPathNode* first = parsePath(bytes);
  std::vector<const CPathNode*> nodes;
  for (const CPathNode* node = first; node; node = node->next) nodes.push_back(node);
  if (nodes.empty()) {
    reportError(report, file, 0,
                "holds no node line: the path does not load, and waves on it send no enemies");
  } else if (nodes.size() == lines.size()) {
    // Equal counts are what lets index i stand for the same node in both lists; otherwise the
    // messages would name wrong lines.
    checkBranches(report, file, first, nodes, lines);
    checkFlight(report, file, nodes, lines);
  }
  freePath(first);
}

void checkPathFiles(CCheck& check) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<std::string> names;
  // The game's own folder must be there; the mods' add to it.
  const fs::directory_iterator game("Path", error);
  for (const std::string& name : contentFolderNames("Path")) {
    // A separate error code, so the result for the "Path" folder in `error` is still there after
    // the loop.
    std::error_code kind;
    // The length test comes first, so the compare from size() - 5 cannot start before the string,
    // and a bare ".path" is left out.
    if (fs::is_regular_file(contentPath("Path/" + name), kind) && name.size() > 5 &&
        name.compare(name.size() - 5, 5, ".path") == 0) {
      names.push_back(name);
    }
  }
  if (error) {
    reportError(check.report, "Path", 0, "cannot be read: no enemy has a path to fly");
    return;
  }
  // Sorted so that reports come in one order, whatever order the folders are listed in.
  std::sort(names.begin(), names.end());
  // The demo behind the menu asks for these two by name.
  for (const char* demo : {"path25", "path27"}) {
    CPathNode* first = loadPath(demo);
    if (!first) {
      reportWarning(check.report, std::string("Path/") + demo + ".path", 0,
                    "does not load: the demo behind the menu flies this path");
    }
    freePath(first);
  }
  for (const std::string& name : names) {
    const std::string file = "Path/" + name;
    // Only a warning: the file is still checked below, so whatever else it holds shows in the same
    // run.
    if (lowerCase(name) != name) {
      reportWarning(check.report, file, 0,
                    "the game asks for path names in lower case, so it never reads this file");
    }
    checkPathFile(check, file);
  }
}
