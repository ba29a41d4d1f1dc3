// The legacy 8-bit code pages in which old form files may hold their text.
//
// Which page a form's text is read in is one setting (TextFormOptions::codePage in
// text_form_parser.h, the run's Settings::reading): a CodePage of those below, or nullptr for
// automatic. The command line fills it from --codepage, the desktop app from its Code Page menu
// (Automatic, then the pages of CodePages()). The page a form was read in goes on with its form
// text (FormText::page) to the writers.
#pragma once

#include <string_view>
#include <vector>

namespace quarlin {

struct CodePage {
  const char* name;         // its usual name: "windows-1252", "iso-8859-1", "utf-8"
  const char16_t* upper;    // the characters of bytes 0x80 to 0xFF (0: none); nullptr for UTF-8
  const char* title;        // as people write it: "Windows-1252", "ISO 8859-1", "UTF-8"
  const char* script;       // what it is for: "Western European", "Cyrillic", "Unicode"
};

// The code page of a name, in any letter case: "utf-8" (or "utf8"), "windows-1250" to
// "windows-1258" and "windows-874" (also as "cp1252" or "1252"), "iso-8859-1" ("latin1") and
// "iso-8859-15" ("latin9"). nullptr for a name it does not know.
const CodePage* FindCodePage(std::string_view name);

// The usual names of every code page FindCodePage knows, UTF-8 first.
std::vector<std::string_view> CodePageNames();

// Every code page FindCodePage knows, in the same order: UTF-8, Windows-874, Windows-1250 to
// Windows-1258, ISO 8859-1 and ISO 8859-15. A menu of them shows "title (script)".
std::vector<const CodePage*> CodePages();

// The Western code page: what an automatic reading takes for a text that is not UTF-8 and for
// the 8-bit strings of a binary form file.
const CodePage& Windows1252();

inline bool IsUtf8(const CodePage& page) { return page.upper == nullptr; }

// The Unicode character of a byte of an 8-bit code page; 0 when the byte has none.
inline char32_t DecodeByte(const CodePage& page, unsigned char byte) {
  return byte < 0x80 ? byte : page.upper[byte - 0x80];
}

// The byte of an 8-bit code page for a Unicode character; -1 when the page has none.
int EncodeCharacter(const CodePage& page, char32_t character);

}  // namespace quarlin
