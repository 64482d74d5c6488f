#pragma once
// The generic reader of tab-separated data files.

#include <cstdint>
#include <string>

#include "base/prototype_table.h"
#include "data/field_list.h"

struct CGame;

// How the reader makes, names and destroys a record of one class.
struct CRecordClass {
  void* (*make)();
  const std::string& (*name)(const void* record);
  RecordDestroy destroy;
};

// What the reader did with one line of a data file.
enum CRowOutcome : int32_t {
  kRowHeader,
  kRowSkipped,  // empty, or not switched on by a lower-case x
  kRowDropped,  // switched on, but its field count differs from the header's
  kRowRead,     // its record is in the table
};

// Told about every line as it is read, for tools that explain a data file; the game passes none.
// record is the record now in the table for kRowRead, null otherwise.
struct CRowObserver {
  void (*seen)(void* user, int32_t lineNumber, CRowOutcome outcome, const CFieldList& fields,
               const void* record);
  void* user;
};

// Reads "Data/" + name + ".txt" into the table (emptied first), through the registry of g and
// into its stores. -1 when the file was read, 0 when it could not be opened. Line numbers count
// from 1.
int32_t loadPrototypeFile(CGame& g, CPrototypeNode*& table, const std::string& name,
                          const std::string& tag, const CRecordClass& recordClass,
                          const CRowObserver* observer = nullptr);
