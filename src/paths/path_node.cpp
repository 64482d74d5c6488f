/*
 * Turns path text into a linked chain of nodes and frees it again. Text is cut into lines,
 * readPathLine sorts a line into node, attribute or ignored, and an attribute goes through the key
 * table to the node read last. Branch numbers become pointers only after the last line, because a
 * gate may name a node further down. The chain belongs to whoever receives the first node, and
 * freePath gives it back.
 */
#include "paths/path_node.h"

#include <iterator>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/load_pulse.h"
#include "base/lower_case.h"
#include "base/text_file.h"
#include "base/text_number.h"

namespace {

int32_t floored(const std::string& value) {
  return floorToInt(textToNumber(value));
}

// The field is a template argument, so each instance is a plain function whose address fits the
// apply column of the table.
template <int32_t CPathNode::*field>
void wholeInto(CPathNode& node, const std::string& value) {
  node.*field = floored(value);
}

template <double CPathNode::*field>
void numberInto(CPathNode& node, const std::string& value) {
  node.*field = textToNumber(value);
}

void fireOnArrival(CPathNode& node, const std::string& value) {
  node.fire = value == "true" ? -1 : 0;
}

// The flag and the value are stored apart. With setbranchvar=2 followed by incbranchvar=5 both
// flags are on and branchValue is 5; arriveAtNode tests the set flag first, so taking the branch
// assigns 5.
void setBranchVar(CPathNode& node, const std::string& value) {
  node.setBranchVar = -1;
  node.branchValue = floored(value);
}

void incBranchVar(CPathNode& node, const std::string& value) {
  node.incBranchVar = -1;
  node.branchValue = floored(value);
}

// pathKeyIndex returns the row number, so the order here must stay in step with the numbers listed
// in the header.
constexpr CPathKey kKeys[] = {
    {"name", kPathNumberKey, wholeInto<&CPathNode::name>},
    {"x", kPathNumberKey, numberInto<&CPathNode::x>},
    {"y", kPathNumberKey, numberInto<&CPathNode::y>},
    {"fire", kPathFlagKey, fireOnArrival},
    {"setbranchvar", kPathNumberKey, setBranchVar},
    {"incbranchvar", kPathNumberKey, incBranchVar},
    {"altgate", kPathNumberKey, wholeInto<&CPathNode::altgate>},
    {"altnext", kPathNumberKey, wholeInto<&CPathNode::altnext>},
};
constexpr int32_t kKeyCount = static_cast<int32_t>(std::size(kKeys));

}  // namespace

int32_t pathKeyIndex(const std::string& key) {
  for (int32_t i = 0; i < kKeyCount; ++i) {
    if (key == kKeys[i].key) return i;
  }
  return -1;
}

const CPathKey* findPathKey(const std::string& key) {
  const int32_t index = pathKeyIndex(key);
  return index < 0 ? nullptr : &kKeys[index];
}

void applyPathAttribute(CPathNode& node, const std::string& key, const std::string& value) {
  if (const CPathKey* row = findPathKey(key)) row->apply(node, value);
}

namespace {

bool startsWithNode(const std::string& line) {
  if (line.size() < 4) return false;
  for (int i = 0; i < 4; ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "node"[i]) return false;
  }
  return true;
}

// line[from, to) without the spaces at both ends, lower-cased, into out.
void trimmedLower(const std::string& line, size_t from, size_t to, std::string& out) {
  while (from < to && line[from] == ' ') ++from;
  while (to > from && line[to - 1] == ' ') --to;
  out.assign(line, from, to - from);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

CPathLine readPathLine(const std::string& line) {
  CPathLine read;
  if (startsWithNode(line)) {
    read.kind = kPathNodeLine;
    return read;
  }
  if (line.empty() || line[0] != '\t') return read;
  // The first "=" splits the line and later ones stay in the value. "\tX = 40//Left" gives key
  // "x", uncut "40//left" and value "40".
  const size_t equals = line.find('=', 1);
  // A line without "=" names no value; it is read as a comment.
  if (equals == std::string::npos) return read;
  read.kind = kPathAttributeLine;
  trimmedLower(line, 1, equals, read.key);
  trimmedLower(line, equals + 1, line.size(), read.uncut);
  read.value = read.uncut;
  const size_t comment = read.value.find("//");
  if (comment != std::string::npos) read.value.erase(comment);
  return read;
}

namespace {

// The head goes out through a reference as soon as it exists, so a caller that catches a failed
// allocation can still free the nodes linked so far.
CPathNode* readNodes(const std::string& text, CPathNode*& first) {
  CPathNode* last = nullptr;
  std::string line;
  // Line by line as splitLines cuts them, without holding them all at once.
  for (size_t start = 0; start < text.size();) {
    loadPulse();
    size_t feed = text.find('\n', start);
    if (feed == std::string::npos) feed = text.size();
    size_t end = feed;
    // A "\r" is dropped only in front of a line feed: for "node\r\n\tx=1" feed is 5, end 4 and the
    // next start 6. On an unterminated last line it stays.
    if (end > start && feed < text.size() && text[end - 1] == '\r') --end;
    line.assign(text, start, end - start);
    start = feed + 1;
    const CPathLine read = readPathLine(line);
    if (read.kind == kPathNodeLine) {
      auto* node = new CPathNode();
      if (last) {
        last->next = node;
      } else {
        first = node;
      }
      last = node;
    } else if (read.kind == kPathAttributeLine && last) {
      applyPathAttribute(*last, read.key, read.value);
    }
  }
  // Every branch target through one index of first nodes by name, built once: a path of a
  // million gates loads in linear time.
  std::unordered_map<int32_t, CPathNode*> byName;
  // try_emplace keeps the earliest node of a repeated name, the same one findNode would return.
  for (CPathNode* node = first; node; node = node->next) byName.try_emplace(node->name, node);
  for (CPathNode* node = first; node; node = node->next) {
    if (node->altgate == -1) continue;
    const auto found = byName.find(node->altnext);
    // An unknown number leaves altNode null, which ends the path for a follower that takes this
    // branch.
    node->altNode = found == byName.end() ? nullptr : found->second;
  }
  return first;
}

}  // namespace

CPathNode* parsePath(const std::string& text) {
  CPathNode* first = nullptr;
  try {
    return readNodes(text, first);
  } catch (const std::bad_alloc&) {
    freePath(first);
    return nullptr;
  }
}

CPathNode* loadPath(const std::string& name, std::string* why) {
  std::string bytes, reason;
  CFileReadError error = kReadDone;
  CPathNode* first = nullptr;
  if (!readFileBytes("Path/" + name + ".path", bytes, kPathFileCap, &error)) {
    if (error != kReadNoFile) reason = fileReadReason(error, kPathFileCap);
  } else {
    try {
      readNodes(bytes, first);
    } catch (const std::bad_alloc&) {
      // Cleared after freeing, so the return below cannot hand out a dangling pointer.
      freePath(first);
      first = nullptr;
      reason = "out of memory";
    }
    if (!first && reason.empty()) reason = bytes.empty() ? "the file is empty" : "no node line";
  }
  if (why) *why = reason;
  return first;
}

void freePath(CPathNode* first) {
  // Following next alone reaches every node once; altNode points back into the same chain and must
  // not be freed through.
  while (first) {
    CPathNode* next = first->next;
    delete first;
    first = next;
  }
}

CPathNode* findNode(CPathNode* first, int32_t number) {
  for (CPathNode* node = first; node; node = node->next) {
    if (node->name == number) return node;
  }
  return nullptr;
}
