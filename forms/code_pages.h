// The legacy 8-bit code pages in which old text form files may be written.
#pragma once

#include <string_view>
#include <vector>

namespace quarlin {

struct CodePage {
  const char* name;         // its usual name: "windows-1252", "iso-8859-1", "utf-8"
  const char16_t* upper;    // the characters of bytes 0x80 to 0xFF (0: none); nullptr for UTF-8
};

// The code page of a name, in any letter case: "utf-8" (or "utf8"), "windows-1250" to
// "windows-1258" and "windows-874" (also as "cp1252" or "1252"), "iso-8859-1" ("latin1") and
// "iso-8859-15" ("latin9"). nullptr for a name it does not know.
const CodePage* FindCodePage(std::string_view name);

// The usual names of every code page FindCodePage knows, UTF-8 first.
std::vector<std::string_view> CodePageNames();

inline bool IsUtf8(const CodePage* page) { return page == nullptr || page->upper == nullptr; }

// The Unicode character of a byte of an 8-bit code page; 0 when the byte has none.
inline char32_t DecodeByte(const CodePage& page, unsigned char byte) {
  return byte < 0x80 ? byte : page.upper[byte - 0x80];
}

// The byte of an 8-bit code page for a Unicode character; -1 when the page has none.
int EncodeCharacter(const CodePage& page, char32_t character);

}  // namespace quarlin
