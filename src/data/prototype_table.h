#pragma once
// Prototype tables: records read from a data file, in file order, owned by the table.

#include <cstdint>
#include <string>

struct CPrototypeNode {
  void* record = nullptr;
  std::string name;  // the record's name when the node was made
  CPrototypeNode* next = nullptr;
};

// How the file reader makes, names and destroys a record of one class.
struct CRecordClass {
  void* (*make)();
  const std::string& (*name)(const void* record);
  void (*destroy)(void* record);
};

// Reads "Data/" + name + ".txt" into the table (emptied first). -1 when the file was read, 0
// when it could not be opened.
int32_t loadPrototypeFile(CPrototypeNode*& table, const std::string& name, const std::string& tag,
                          const CRecordClass& recordClass);
// The record of the first node with exactly that name, or null.
void* findPrototype(const CPrototypeNode* table, const std::string& name);
// Destroys every record and node; the table becomes null. -1.
int32_t clearPrototypeTable(CPrototypeNode*& table, const CRecordClass& recordClass);
