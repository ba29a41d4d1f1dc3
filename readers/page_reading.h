// Which code page a form's 8-bit text is read in, and why: the page named, or what the form
// says of itself.
//
// A text form that is UTF-8 throughout is read as UTF-8. Any other is read in the page that the
// form's own Font.Charset values name (RUSSIAN_CHARSET, GB2312_CHARSET, by name or by number),
// or in Windows-1252 where they name none, or name one in which the text has bytes without a
// character. A text form that is UTF-8 but for some string literals (one edited in two editors:
// its bytes beyond ASCII are UTF-8 more than not) is read as UTF-8, and only those literals in
// that page. A binary form's 8-bit strings are in
// the page of the Windows that wrote them, chosen the same way. A page named always wins; UTF-8
// named reads a text form as such a mixed one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarlin {

struct CodePage;

struct PageReading {
  // The page of the 8-bit strings of the form text: that of a text form's 8-bit text, or of a
  // binary form's 8-bit strings; UTF-8 for a text form read as UTF-8, whose 8-bit strings are
  // then ASCII.
  const CodePage* page = nullptr;
  // With page UTF-8: the page the string literals (and names) that are not UTF-8 are read in;
  // nullptr when the text is UTF-8 throughout.
  const CodePage* fallback = nullptr;
  bool named = false;   // the user named the page (--codepage, the Code Page menu)
  bool binary = false;  // a binary form file or component stream
  // The form's 8-bit text goes beyond ASCII: a text form that is not UTF-8 throughout, or a
  // binary form with 8-bit strings beyond ASCII. Only then was a page chosen that matters.
  bool beyondAscii = false;
  // The Font.Charset line that named the page chosen (or the fallback), as the form writes it
  // ("Font.Charset = GB2312_CHARSET", "TitleFont.CharSet = 134"), and its line (from 1); empty
  // when none did.
  std::string charset;
  int charsetLine = 0;
  // A page a Font.Charset value named that the text could not be read in: the line (from 1)
  // with the first byte it has no character for.
  const CodePage* refused = nullptr;
  std::string refusedCharset;
  int refusedCharsetLine = 0;
  int refusedLine = 0;
  // The lines (from 1) of the first literals read in the fallback page, and how many there are.
  std::vector<int> fallbackLines;
  std::size_t fallbackLiterals = 0;
};

// How a text form is read: in the page `named`, or (nullptr) as the form tells. A large text is
// looked through on up to `threads` threads.
PageReading ChooseTextReading(std::string_view text, const CodePage* named, unsigned threads = 1);

// How the 8-bit strings of a binary form's form text `formText` are read: in the page `named`,
// or (nullptr) as its Font.Charset values tell.
PageReading ChooseBinaryReading(std::string_view formText, const CodePage* named);

// What the user is to hear about a reading, for a front end to follow with how its user names
// another page: "the form text is not UTF-8; it was read as Windows-936, from Font.Charset =
// GB2312_CHARSET on line 12". Empty when there is nothing to tell: the page was named and all
// of the text read in it, the text is UTF-8, or the form's 8-bit text is ASCII.
std::string ReadingNote(const PageReading& reading);

// The page a Font.Charset value names, by name (in any letter case) or by number; nullptr for
// those that name none (DEFAULT_CHARSET, SYMBOL_CHARSET, OEM_CHARSET, MAC_CHARSET, a page not
// read here).
const CodePage* CharsetPage(std::string_view value);

// Whether the string literal whose opening apostrophe is at text[open] holds only UTF-8, and
// where it ends (after its closing apostrophe, or at its line's end): a literal is 'text' with
// '' for an apostrophe.
bool LiteralIsUtf8(std::string_view text, std::size_t open, std::size_t* end = nullptr);

}  // namespace quarlin
