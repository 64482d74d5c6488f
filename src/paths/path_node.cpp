#include "paths/path_node.h"

#include <vector>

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

void applyAttribute(CPathNode& node, const std::string& key, const std::string& value) {
  if (key == "name") {
    node.name = floorToInt(textToNumber(value));
  } else if (key == "x") {
    node.x = textToNumber(value);
  } else if (key == "y") {
    node.y = textToNumber(value);
  } else if (key == "fire") {
    node.fire = value == "true" ? -1 : 0;
  } else if (key == "setbranchvar") {
    node.setBranchVar = -1;
    node.branchValue = floorToInt(textToNumber(value));
  } else if (key == "incbranchvar") {
    node.incBranchVar = -1;
    node.branchValue = floorToInt(textToNumber(value));
  } else if (key == "altgate") {
    node.altgate = floorToInt(textToNumber(value));
  } else if (key == "altnext") {
    node.altnext = floorToInt(textToNumber(value));
  }
}

}  // namespace

CPathNode* loadPath(const std::string& name) {
  std::string bytes;
  if (!readFileBytes("Path/" + name + ".path", bytes)) return nullptr;
  return parsePath(bytes);
}

CPathNode* parsePath(const std::string& text) {
  CPathNode* first = nullptr;
  CPathNode* last = nullptr;
  for (const std::string& line : splitLines(text)) {
    if (line.size() >= 4 && lowerCase(line.substr(0, 4)) == "node") {
      auto* node = new CPathNode();
      if (last) {
        last->next = node;
      } else {
        first = node;
      }
      last = node;
      continue;
    }
    if (line.empty() || line[0] != '\t' || !last) continue;
    const size_t equals = line.find('=', 1);
    // A line without "=" names no value; it is read as a comment.
    if (equals == std::string::npos) continue;
    const std::string key = lowerCase(trimSpaces(line.substr(1, equals - 1)));
    std::string value = lowerCase(trimSpaces(line.substr(equals + 1)));
    const size_t comment = value.find("//");
    if (comment != std::string::npos) value.erase(comment);
    applyAttribute(*last, key, value);
  }
  for (CPathNode* node = first; node; node = node->next) {
    if (node->altgate != -1) node->altNode = findNode(first, node->altnext);
  }
  return first;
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
