/*
 * Judges names and escapes text one byte at a time.
 */
#include "base/plain_name.h"

#include <cstdio>

bool isPlainName(const std::string& name) {
  if (name == "." || name == "..") return false;
  for (const char ch : name) {
    // Where char is signed, byte 0xE9 would be negative and pass for a control byte below 0x20.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F || ch == '/' || ch == '\\') return false;
  }
  return true;
}

std::string escapedText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte > 0x7E) {
      // Room for the backslash, the x, two digits and the NUL.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}
