#include "paths/path_store.h"

#include "base/lower_case.h"
#include "base/plain_name.h"
#include "gfx/platform.h"
#include "paths/path_node.h"

namespace {

constexpr int32_t kInitialCapacity = 32;

}  // namespace

void pathStoreInit(CPathStore& store) {
  store.capacity = kInitialCapacity;
  store.count = 0;
  store.entries.assign(kInitialCapacity, CPathEntry());
}

void pathStoreRelease(CPathStore& store) {
  for (int32_t i = 0; i < store.count; ++i) freePath(store.entries[i].firstNode);
  store.entries.clear();
  store.entries.shrink_to_fit();
  store.capacity = 0;
  store.count = 0;
}

CPathNode* getPath(CPathStore& store, const std::string& name) {
  const std::string lower = lowerCase(name);
  for (int32_t i = 0; i < store.count; ++i) {
    if (store.entries[i].name == lower) return store.entries[i].firstNode;
  }
  if (!isPlainName(lower)) {
    platPrintLine(("Path/" + escapedText(lower) + ".path: not a plain name").c_str());
    return nullptr;
  }
  // A file that is there but gives no path says so; a missing one is passed over in silence.
  std::string why;
  CPathNode* first = loadPath(lower, &why);
  if (!first) {
    if (!why.empty()) platPrintLine(("Path/" + escapedText(lower) + ".path: " + why).c_str());
    return nullptr;
  }
  // A store that was never set up has no free slot yet.
  if (store.count >= store.capacity) {
    store.capacity = store.capacity > 0 ? store.capacity * 2 : kInitialCapacity;
    store.entries.resize(store.capacity);
  }
  store.entries[store.count] = CPathEntry{lower, first};
  ++store.count;
  if (store.count == store.capacity) {
    store.capacity *= 2;
    store.entries.resize(store.capacity);
  }
  return first;
}
