#pragma once
// The keys each class's field setter knows, in the order it compares them, and what their values
// are. The setters dispatch through these lists, so a tool that explains a data file names
// exactly the keys the game reads.

#include <cstdint>
#include <string>

enum CKeyKind : int32_t {
  kKeyText,     // stored as it stands
  kKeyNumber,   // read with textToNumber
  kKeySheet16,  // an image of Graphics/, cut in 16 x 16 frames
  kKeySheet32,  // an image of Graphics/, cut in 32 x 32 frames
  kKeySound,    // an effect of Sound/; an empty value loads nothing
  kKeyPath,     // a path of Path/
};

struct CClassKey {
  const char* key;  // lower case
  CKeyKind kind;
};

struct CClassKeys {
  const CClassKey* keys = nullptr;
  int32_t count = 0;
};

// Index of the key, lower-cased first, in the list; -1 when the class does not know it.
int32_t findClassKey(const CClassKeys& keys, const std::string& key);
// The keys of a class tag, compared lower-cased as findSetter compares tags; an empty list for a
// tag the game does not register.
CClassKeys classKeys(const std::string& tag);
