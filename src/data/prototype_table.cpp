/*
 * Keeps records in a singly linked list that owns them, each node carrying the function that
 * destroys its record.
 */
#include "data/prototype_table.h"

void appendPrototype(CPrototypeNode*& table, void* record, const std::string& name,
                     RecordDestroy destroy) {
  auto* node = new CPrototypeNode{record, name, nullptr, destroy};
  CPrototypeNode** link = &table;
  while (*link) link = &(*link)->next;
  *link = node;
}

CPrototypeNode* appendPrototypeAfter(CPrototypeNode*& table, CPrototypeNode* last, void* record,
                                     const std::string& name, RecordDestroy destroy) {
  // The name is copied into the node, so a later change to the record's name does not affect
  // lookups.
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

int32_t clearPrototypeTable(CPrototypeNode*& table) {
  CPrototypeNode* node = table;
  while (node) {
    // The successor is read first, since the node is gone after the delete.
    CPrototypeNode* next = node->next;
    if (node->destroy) node->destroy(node->record);
    delete node;
    node = next;
  }
  table = nullptr;
  return -1;
}
