#include "data/prototype_file.h"

#include <new>
#include <vector>

#include "base/load_pulse.h"
#include "base/plain_name.h"
#include "base/text_file.h"
#include "data/class_registry.h"
#include "data/field_list.h"
#include "gfx/platform.h"

namespace {

// Editors on some desktops start a UTF-8 file with a byte-order mark; it is not part of the
// header's first key.
void skipByteOrderMark(std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
}

int32_t readRows(CGame& g, CPrototypeNode*& table, const std::string& bytes, const std::string& tag,
                 const CRecordClass& recordClass, const CRowObserver* observer) {
  const std::vector<std::string> lines = splitLines(bytes);

  auto tell = [observer](size_t index, CRowOutcome outcome, const CFieldList& fields,
                         const void* record) {
    if (observer)
      observer->seen(observer->user, static_cast<int32_t>(index + 1), outcome, fields, record);
  };

  CFieldList header = splitFields(lines.empty() ? std::string() : lines[0], "\t");
  tell(0, kRowHeader, header, nullptr);
  CPrototypeNode* last = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    loadPulse();
    const std::string& line = lines[i];
    if (line.empty() || line[0] != 'x') {
      if (observer) tell(i, kRowSkipped, splitFields(line, "\t"), nullptr);
      continue;
    }
    void* record = recordClass.make();
    CFieldList fields = splitFields(line, "\t");
    if (applyRow(g, record, header, fields, tag)) {
      last =
          appendPrototypeAfter(table, last, record, recordClass.name(record), recordClass.destroy);
      tell(i, kRowRead, fields, record);
    } else {
      recordClass.destroy(record);
      tell(i, kRowDropped, fields, nullptr);
    }
    freeFields(fields);
  }
  freeFields(header);
  return -1;
}

}  // namespace

int32_t loadPrototypeFile(CGame& g, CPrototypeNode*& table, const std::string& name,
                          const std::string& tag, const CRecordClass& recordClass,
                          const CRowObserver* observer) {
  if (table) clearPrototypeTable(table);

  const std::string fileName = "Data/" + name + ".txt";
  std::string bytes;
  CFileReadError why = kReadDone;
  if (!readFileBytes(fileName, bytes, kDataFileCap, &why)) {
    // A missing table is the game's to notice; one that is there but refused says why.
    if (why == kReadTooLarge || why == kReadFailed) {
      platPrintLine((escapedText(fileName) + ": " + fileReadReason(why, kDataFileCap)).c_str());
    }
    return 0;
  }
  skipByteOrderMark(bytes);
  try {
    return readRows(g, table, bytes, tag, recordClass, observer);
  } catch (const std::bad_alloc&) {
    // The rows read so far may hold half a record's fields: none of it is kept.
    clearPrototypeTable(table);
    platPrintLine((escapedText(fileName) + ": out of memory").c_str());
    return 0;
  }
}
