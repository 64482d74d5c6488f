#pragma once
// Prototype tables: records read from a data file, in file order, owned by the table.

#include <cstdint>
#include <string>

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
// Destroys every record and node; the table becomes null. -1.
int32_t clearPrototypeTable(CPrototypeNode*& table);
