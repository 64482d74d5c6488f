#include "paths/path_node.h"

#include <new>
#include <unordered_map>
#include <vector>

#include "base/load_pulse.h"
#include "data/lower_case.h"
#include "data/text_file.h"
#include "data/text_number.h"

namespace {

std::string trimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

enum PathKey : int32_t {
  kName,
  kX,
  kY,
  kFire,
  kSetBranchVar,
  kIncBranchVar,
  kAltGate,
  kAltNext,
  kKeyCount
};

constexpr const char* kKeys[] = {"name",         "x",       "y",      "fire", "setbranchvar",
                                 "incbranchvar", "altgate", "altnext"};
static_assert(sizeof kKeys / sizeof kKeys[0] == kKeyCount);

int32_t floored(const std::string& value) {
  return floorToInt(textToNumber(value));
}

}  // namespace

int32_t pathKeyIndex(const std::string& key) {
  for (int32_t i = 0; i < kKeyCount; ++i) {
    if (key == kKeys[i]) return i;
  }
  return -1;
}

void applyPathAttribute(CPathNode& node, const std::string& key, const std::string& value) {
  switch (pathKeyIndex(key)) {
    case kName:
      node.name = floored(value);
      break;
    case kX:
      node.x = textToNumber(value);
      break;
    case kY:
      node.y = textToNumber(value);
      break;
    case kFire:
      node.fire = value == "true" ? -1 : 0;
      break;
    case kSetBranchVar:
      node.setBranchVar = -1;
      node.branchValue = floored(value);
      break;
    case kIncBranchVar:
      node.incBranchVar = -1;
      node.branchValue = floored(value);
      break;
    case kAltGate:
      node.altgate = floored(value);
      break;
    case kAltNext:
      node.altnext = floored(value);
      break;
    default:
      break;
  }
}

CPathLine readPathLine(const std::string& line) {
  CPathLine read;
  if (line.size() >= 4 && lowerCase(line.substr(0, 4)) == "node") {
    read.kind = kPathNodeLine;
    return read;
  }
  if (line.empty() || line[0] != '\t') return read;
  const size_t equals = line.find('=', 1);
  // A line without "=" names no value; it is read as a comment.
  if (equals == std::string::npos) return read;
  read.kind = kPathAttributeLine;
  read.key = lowerCase(trimSpaces(line.substr(1, equals - 1)));
  read.uncut = lowerCase(trimSpaces(line.substr(equals + 1)));
  read.value = read.uncut;
  const size_t comment = read.value.find("//");
  if (comment != std::string::npos) read.value.erase(comment);
  return read;
}

CPathNode* loadPath(const std::string& name) {
  std::string bytes;
  if (!readFileBytes("Path/" + name + ".path", bytes, kPathFileCap)) return nullptr;
  return parsePath(bytes);
}

namespace {

CPathNode* readNodes(const std::string& text, CPathNode*& first) {
  CPathNode* last = nullptr;
  for (const std::string& line : splitLines(text)) {
    loadPulse();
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
  for (CPathNode* node = first; node; node = node->next) byName.try_emplace(node->name, node);
  for (CPathNode* node = first; node; node = node->next) {
    if (node->altgate == -1) continue;
    const auto found = byName.find(node->altnext);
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

void freePath(CPathNode* first) {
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
