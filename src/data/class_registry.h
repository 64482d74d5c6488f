#pragma once
// Data-file class tags with their field setters, and the row dispatcher.

#include <cstdint>
#include <string>

#include "base/lower_case.h"
#include "data/field_list.h"

struct CGame;

// Stores one value into a record of its class, loading what it names into the stores of g;
// always -1.
using FieldSetter = int32_t (*)(CGame& g, void* record, const std::string& key,
                                const std::string& value);

struct CClassEntry {
  std::string name;  // class tag, upper case
  FieldSetter setter = nullptr;
  CClassEntry* next = nullptr;
};

// "CENEMY", "CWEAPON", "CDIRECTORATTACKWORD", in that order.
CClassEntry* buildClassRegistry();
int32_t freeClassRegistry(CClassEntry* first);
// Exact, case-sensitive.
int32_t hasClass(const CClassEntry* first, const std::string& tag);
// Compared lower-cased.
FieldSetter findSetter(const CClassEntry* first, const std::string& tag);
// Hands every (key, value) pair of the row to the class's setter, through the registry of g.
// 0, touching nothing, when the field counts differ.
int32_t applyRow(CGame& g, void* record, const CFieldList& header, const CFieldList& row,
                 const std::string& tag);
