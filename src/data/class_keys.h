#pragma once
// The keys of each class, one row a key: its name, what its value is and where it goes. The
// setters store through these rows and the tools that explain a data file read the same rows,
// so a new key is one row (and its field).

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

struct CGame;
struct CPathNode;
struct CSpriteSheet;

enum CKeyKind : int32_t {
  kKeyText,     // stored as it stands
  kKeyNumber,   // read with textToNumber
  kKeyWhole,    // read with textToNumber and floored
  kKeySheet16,  // an image of Graphics/, cut in 16 x 16 frames
  kKeySheet32,  // an image of Graphics/, cut in 32 x 32 frames
  kKeySound,    // an effect of Sound/; an empty value loads nothing
  kKeyPath,     // a path of Path/
};

// Whether the value of a key of that kind is read as a number.
constexpr bool isNumberKey(CKeyKind kind) {
  return kind == kKeyNumber || kind == kKeyWhole;
}
// The frame side, as a shift, of a sheet key's frames; 0 for other kinds.
constexpr int32_t sheetFrameShift(CKeyKind kind) {
  return kind == kKeySheet16 ? 4 : kind == kKeySheet32 ? 5 : 0;
}

struct CClassKey {
  const char* key;  // lower case
  CKeyKind kind;
  void (*store)(CGame& g, void* record, const std::string& value);
};

struct CClassKeys {
  const CClassKey* keys = nullptr;
  int32_t count = 0;
};

// Index of the key, lower-cased first, in the list; -1 when the class does not know it.
int32_t findClassKey(const CClassKeys& keys, const std::string& key);
// Stores the value through the row of the key; a key the class does not know changes nothing.
// Always -1.
int32_t applyClassKey(CGame& g, const CClassKeys& keys, void* record, const std::string& key,
                      const std::string& value);
// The keys of a class tag, compared lower-cased as findSetter compares tags; an empty list for a
// tag the game does not register.
CClassKeys classKeys(const std::string& tag);

// A value read as its kind says, into a field of the type that kind fills. Sheets, sounds and
// paths are loaded into the stores of g.
void storeKeyValue(CGame& g, std::string& field, CKeyKind kind, const std::string& value);
void storeKeyValue(CGame& g, int32_t& field, CKeyKind kind, const std::string& value);
void storeKeyValue(CGame& g, double& field, CKeyKind kind, const std::string& value);
void storeKeyValue(CGame& g, CSpriteSheet*& field, CKeyKind kind, const std::string& value);
void storeKeyValue(CGame& g, const CPathNode*& field, CKeyKind kind, const std::string& value);

// Which kinds a field of each type can hold; a row that pairs others does not compile.
template <typename Field>
constexpr bool keyFitsField(CKeyKind kind) {
  if constexpr (std::is_same_v<Field, std::string>) {
    return kind == kKeyText;
  } else if constexpr (std::is_same_v<Field, int32_t>) {
    return kind == kKeyWhole || kind == kKeySound;
  } else if constexpr (std::is_same_v<Field, double>) {
    return isNumberKey(kind);
  } else if constexpr (std::is_same_v<Field, CSpriteSheet*>) {
    return sheetFrameShift(kind) > 0;
  } else if constexpr (std::is_same_v<Field, const CPathNode*>) {
    return kind == kKeyPath;
  } else {
    return false;
  }
}

// The record a member pointer belongs to.
template <typename Member>
struct CMemberOf;
template <typename Record, typename Field>
struct CMemberOf<Field Record::*> {
  using RecordType = Record;
};

// The field a chain of members leads to: &CEnemy::size, &IntPair::x is enemy.size.x.
template <auto member, auto... inner>
auto& fieldOf(typename CMemberOf<decltype(member)>::RecordType& record) {
  if constexpr (sizeof...(inner) == 0) {
    return record.*member;
  } else {
    return fieldOf<inner...>(record.*member);
  }
}

template <CKeyKind kind, auto member, auto... inner>
void storeKeyInto(CGame& g, void* record, const std::string& value) {
  using Record = typename CMemberOf<decltype(member)>::RecordType;
  storeKeyValue(g, fieldOf<member, inner...>(*static_cast<Record*>(record)), kind, value);
}

// The row of a key whose value goes into one field of the record, reached through the members
// given: classKey<kKeyWhole, &CEnemy::size, &IntPair::x>("width").
template <CKeyKind kind, auto member, auto... inner>
constexpr CClassKey classKey(const char* key) {
  using Record = typename CMemberOf<decltype(member)>::RecordType;
  using Field =
      std::remove_reference_t<decltype(fieldOf<member, inner...>(std::declval<Record&>()))>;
  static_assert(keyFitsField<Field>(kind), "the key's kind does not fit its field");
  return {key, kind, storeKeyInto<kind, member, inner...>};
}
