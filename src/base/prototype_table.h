#pragma once
// Prototype tables: named records in the order they were added (a data file's order), owned by
// the table.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

using RecordDestroy = void (*)(void* record);

struct CPrototypeNode {
  void* record = nullptr;
  std::string name;  // the record's name when the node was made
  CPrototypeNode* next = nullptr;
  RecordDestroy destroy = nullptr;  // how this record is destroyed, kept beside it
};

// Appends a node for the record at the end of the table (walking it to find the end).
void appendPrototype(CPrototypeNode*& table, void* record, const std::string& name,
                     RecordDestroy destroy);
// Appends after last, the table's last node (null for an empty table), in constant time; the new
// node, which is the next call's last.
CPrototypeNode* appendPrototypeAfter(CPrototypeNode*& table, CPrototypeNode* last, void* record,
                                     const std::string& name, RecordDestroy destroy);
// The record of the first node with exactly that name (case-sensitive), or null.
void* findPrototype(const CPrototypeNode* table, const std::string& name);

// Every name of a table with the record of its first node, for linking one table to another in
// linear time. It refers to the table's nodes: use it only while the table stays as it is.
struct CPrototypeIndex {
  std::unordered_map<std::string_view, void*> byName;
  const CPrototypeNode* table = nullptr;  // searched node by node when the index could not be made
  bool complete = false;
};
CPrototypeIndex indexPrototypes(const CPrototypeNode* table);
// As findPrototype on the indexed table.
void* findIndexed(const CPrototypeIndex& index, const std::string& name);
// Destroys every record and node; the table becomes null. -1.
int32_t clearPrototypeTable(CPrototypeNode*& table);
