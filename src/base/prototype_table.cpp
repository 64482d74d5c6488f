/*
 * Keeps records in a singly linked list that owns them through each node's destroy function.
 * Lookups walk the list or go through a hash index of it, and both give the same answer.
 */
#include "base/prototype_table.h"

#include <new>

void appendPrototype(CPrototypeNode*& table, void* record, const std::string& name,
                     RecordDestroy destroy) {
  auto* node = new CPrototypeNode{record, name, nullptr, destroy};
  // Points at the link to fill, so an empty table needs no case of its own.
  CPrototypeNode** link = &table;
  while (*link) link = &(*link)->next;
  *link = node;
}

CPrototypeNode* appendPrototypeAfter(CPrototypeNode*& table, CPrototypeNode* last, void* record,
                                     const std::string& name, RecordDestroy destroy) {
  auto* node = new CPrototypeNode{record, name, nullptr, destroy};
  (last ? last->next : table) = node;
  return node;
}

void* findPrototype(const CPrototypeNode* table, const std::string& name) {
  for (const CPrototypeNode* node = table; node; node = node->next) {
    if (node->name == name) return node->record;
  }
  return nullptr;
}

CPrototypeIndex indexPrototypes(const CPrototypeNode* table) {
  CPrototypeIndex index;
  index.table = table;
  try {
    for (const CPrototypeNode* node = table; node; node = node->next) {
      // try_emplace leaves an existing entry alone, so of two equal names the first wins, as in
      // findPrototype. The key is a view of the node's own string.
      index.byName.try_emplace(node->name, node->record);
    }
    index.complete = true;
  } catch (const std::bad_alloc&) {
    // A half-filled index would miss names that exist; with complete still false, findIndexed
    // walks the list instead.
    index.byName.clear();
  }
  return index;
}

void* findIndexed(const CPrototypeIndex& index, const std::string& name) {
  if (!index.complete) return findPrototype(index.table, name);
  const auto found = index.byName.find(name);
  return found == index.byName.end() ? nullptr : found->second;
}

int32_t clearPrototypeTable(CPrototypeNode*& table) {
  CPrototypeNode* node = table;
  while (node) {
    CPrototypeNode* next = node->next;
    if (node->destroy) node->destroy(node->record);
    delete node;
    node = next;
  }
  table = nullptr;
  return -1;
}
