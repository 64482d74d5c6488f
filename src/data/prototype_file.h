#pragma once
// The generic reader of tab-separated data files.

#include <cstdint>
#include <string>

#include "data/prototype_table.h"

// How the reader makes, names and destroys a record of one class.
struct CRecordClass {
  void* (*make)();
  const std::string& (*name)(const void* record);
  RecordDestroy destroy;
};

// Reads "Data/" + name + ".txt" into the table (emptied first). -1 when the file was read, 0
// when it could not be opened.
int32_t loadPrototypeFile(CPrototypeNode*& table, const std::string& name, const std::string& tag,
                          const CRecordClass& recordClass);
