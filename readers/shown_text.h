// What a user is shown of the form text and of the code written from it: its characters, in
// UTF-8, read in the code page the form was read in (PageReading::page).
//
// The form text and the default output keep a legacy page's 8-bit strings as their bytes, for
// the code to hold them as the form does; everything a user looks at (the panes, Copy, the
// picture, the web page) shows their characters instead. Bytes inside a line's apostrophes are
// a string's, in the page (a double-byte page's lead byte with its trail byte); those outside
// are names, in UTF-8 where they are UTF-8 and in the page where not. A byte that the page has
// no character for shows as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quarlin {

class LineList;
struct CodePage;

// Whether `text` shows as it is: all ASCII, or all UTF-8 with UTF-8 its page.
bool ShownAsItIs(std::string_view text, const CodePage& page);

// The characters of `text`, lines of form text or of code, in UTF-8; its line ends as they are.
std::string ShownText(std::string_view text, const CodePage& page);

// The same, giving `text` back as it is where it shows so.
std::string ShowText(std::string text, const CodePage& page);

// The same for the lines of `lines` into `shown` (left empty when every line shows as it is),
// read where the form is read, so that no view reads them again. True when `shown` holds them.
bool ShowLines(const LineList& lines, const CodePage& page, LineList& shown);

}  // namespace quarlin
