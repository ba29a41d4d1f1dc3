// What counts as a name in a form file: its class and object names, property paths, identifier
// values and set members. Checking them keeps a form file from putting anything but names where
// the form text (and so the generated source) expects a name.
#pragma once

#include <string_view>

namespace quarlin {

// Letters, "_" and the bytes of non-ASCII characters start an identifier.
inline bool IsIdentifierStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
inline bool IsIdentifierPart(unsigned char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

// One or more identifiers joined by single dots: Left, Font.Name, Form2.Button1.
inline bool IsDottedIdentifier(std::string_view text) {
  bool atStart = true;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (atStart) {
      if (!IsIdentifierStart(c)) return false;
      atStart = false;
    } else if (c == '.') {
      atStart = true;
    } else if (!IsIdentifierPart(c)) {
      return false;
    }
  }
  return !atStart;
}

// An identifier value: a dotted identifier, or one after a dot, as a reference to a component
// of the owner stands in a form file (.Owner).
inline bool IsIdentifierValue(std::string_view text) {
  if (!text.empty() && text[0] == '.') text.remove_prefix(1);
  return IsDottedIdentifier(text);
}

}  // namespace quarlin
