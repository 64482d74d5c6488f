#include "data/prototype_file.h"

#include <vector>

#include "data/class_registry.h"
#include "data/field_list.h"
#include "data/text_file.h"

namespace {

// Editors on some desktops start a UTF-8 file with a byte-order mark; it is not part of the
// header's first key.
void skipByteOrderMark(std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
}

}  // namespace

int32_t loadPrototypeFile(CPrototypeNode*& table, const std::string& name, const std::string& tag,
                          const CRecordClass& recordClass, const CRowObserver* observer) {
  if (table) clearPrototypeTable(table);

  std::string bytes;
  if (!readFileBytes("Data/" + name + ".txt", bytes)) return 0;
  skipByteOrderMark(bytes);
  const std::vector<std::string> lines = splitLines(bytes);

  auto tell = [observer](size_t index, CRowOutcome outcome, const CFieldList& fields,
                         const void* record) {
    if (observer)
      observer->seen(observer->user, static_cast<int32_t>(index + 1), outcome, fields, record);
  };

  CFieldList header = splitFields(lines.empty() ? std::string() : lines[0], "\t");
  tell(0, kRowHeader, header, nullptr);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] != 'x') {
      if (observer) tell(i, kRowSkipped, splitFields(line, "\t"), nullptr);
      continue;
    }
    void* record = recordClass.make();
    CFieldList fields = splitFields(line, "\t");
    if (applyRow(record, header, fields, tag)) {
      appendPrototype(table, record, recordClass.name(record), recordClass.destroy);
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
