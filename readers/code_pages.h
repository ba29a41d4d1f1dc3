// The legacy code pages in which old form files may hold their text: the 8-bit ones, and the
// double-byte ones of East Asian Windows (932, 936, 949, 950), where a lead byte and the byte
// after it stand for one character.
//
// Which page a form's text is read in is one setting (TextFormOptions::codePage in
// text_form_parser.h, the run's Settings::reading): a CodePage of those below, or nullptr for
// automatic. The command line fills it from --codepage, the desktop app from its Code Page menu
// (Automatic, then the pages of CodePages()). The page a form was read in goes on with its form
// text (FormText::page) to the writers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarlin {

struct DoubleByteData;

struct CodePage {
  const char* name;         // its usual name: "windows-1252", "iso-8859-1", "utf-8"
  // The characters of bytes 0x80 to 0xFF (0: none) of an 8-bit page; nullptr for UTF-8 and
  // the double-byte pages.
  const char16_t* upper;
  const char* title;        // as people write it: "Windows-1252", "ISO 8859-1", "UTF-8"
  const char* script;       // what it is for: "Western European", "Cyrillic", "Unicode"
  const DoubleByteData* doubleByte = nullptr;  // the mapping of a double-byte page
};

// The code page of a name, in any letter case: "utf-8" (or "utf8"), "windows-1250" to
// "windows-1258", "windows-874" and the double-byte "windows-932", "windows-936",
// "windows-949" and "windows-950" (each also as "cp1252" or "1252"; "shift_jis", "gbk",
// "ks_c_5601-1987" and "big5" too), "iso-8859-1" ("latin1") and "iso-8859-15" ("latin9").
// nullptr for a name it does not know.
const CodePage* FindCodePage(std::string_view name);

// The usual names of every code page FindCodePage knows, UTF-8 first.
std::vector<std::string_view> CodePageNames();

// Every code page FindCodePage knows, in the same order: UTF-8, Windows-874, Windows-932 to
// Windows-950, Windows-1250 to Windows-1258, ISO 8859-1 and ISO 8859-15. A menu of them shows
// "title (script)".
std::vector<const CodePage*> CodePages();

// The Western code page: what an automatic reading takes for a text that is not UTF-8 and for
// the 8-bit strings of a binary form file.
const CodePage& Windows1252();

inline bool IsUtf8(const CodePage& page) { return page.upper == nullptr && page.doubleByte == nullptr; }
inline bool IsDoubleByte(const CodePage& page) { return page.doubleByte != nullptr; }

// The Unicode character of a byte of an 8-bit code page; 0 when the byte has none.
inline char32_t DecodeByte(const CodePage& page, unsigned char byte) {
  return byte < 0x80 ? byte : page.upper[byte - 0x80];
}

// Whether `byte` begins a two-byte character of a double-byte page (never in other pages).
bool IsLeadByte(const CodePage& page, unsigned char byte);

// The character at text[at] of a legacy page (not UTF-8): its length in bytes, with its code
// point in `code`, or 0 in `code` where the byte, or a lead byte and its trail byte, have no
// character. 0 for a lead byte without its trail byte: at the end of the text, or before a
// byte that no trail byte can be (below 0x40: blanks, line ends, apostrophes, digits).
std::size_t DecodeCharacter(const CodePage& page, std::string_view text, std::size_t at, char32_t& code);

// The bytes of a legacy page for a Unicode character: one byte below 0x100, a lead byte times
// 256 plus its trail byte above; -1 when the page has none. A character that the page gives
// two codes (a few of Windows-932's) is encoded as the first of them.
int EncodeCharacter(const CodePage& page, char32_t character);

// Appends what EncodeCharacter gave (not -1).
inline void AppendEncoded(std::string& out, int encoded) {
  if (encoded >= 0x100) out += static_cast<char>(encoded >> 8);
  out += static_cast<char>(encoded & 0xFF);
}

}  // namespace quarlin
