// Text forms: form files that the IDEs wrote in their text form, read into the same events as
// a binary form file (form_sink.h), so that their form text comes out exactly as that of the
// binary form holding the same values.
//
// The syntax, token by token, with blanks and line ends between tokens:
//   object    = ("object" | "inherited" | "inline") [name ":"] class ["[" integer "]"]
//               {property} {object} "end"
//   property  = path "=" value
//   value     = integer | float | string {"+" string} | identifier | set | list | binary
//               | collection (the value of a property only, never an item of a list)
//   integer   = ["-"] digits | ["-"] "$" hex digits
//   float     = ["-"] digits ["." [digits]] [("e" | "E") ["+" | "-"] digits] [suffix]
//               with a "." or an exponent or a suffix: s single, c currency, d date (any case)
//   string    = one or more of: 'text' (with '' for an apostrophe), #decimal, #$hex
//   set       = "[" [identifier {"," identifier}] "]"
//   list      = "(" {value} ")"
//   binary    = "{" {hex digit pair, blanks and line ends between pairs allowed} "}"
//   collection = "<" {"item" ["[" integer "]"] {property} "end"} ">"
// Keywords and the identifiers False, True and nil are matched in any letter case. Names, paths
// and identifiers are identifiers joined by "."; an identifier is a letter or "_" and then
// letters, digits and "_", where non-ASCII characters count as letters.
//
// Values become what the form designer would have stored: the smallest integer kind that holds
// the number; an extended, single, currency or date floating-point value rounded from the
// decimal literal; a string of 8-bit characters when every character is ASCII (or, in a legacy
// code page, has a byte in it: its own bytes as the file holds them), a wide string otherwise. A property's value Null (in any letter
// case) is a null value, as in a binary form file. "#" codes are UTF-16 code units. The header
// word becomes the object's kind; an object's child position and an item's order (the numbers in
// brackets) are read and dropped, as the form text has no place for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarlin {

class FormSink;
class FormTextWriter;
struct CodePage;
struct PageReading;

struct TextFormOptions {
  // The code page of the form's 8-bit text, as the user named it (--codepage, the Code Page
  // menu): that of a text form's non-ASCII characters, and that of a binary form's 8-bit
  // strings, which the compilable output turns into UTF-8 for Free Pascal (the page read in goes
  // with the form text: FormText::page). nullptr is automatic: the form's text and its
  // Font.Charset values tell (page_reading.h). A legacy page named is used whatever the text
  // holds; "utf-8" reads UTF-8, and the string literals that are not UTF-8 in the page the form
  // tells.
  const CodePage* codePage = nullptr;
  // The threads a large form may take: for its reading (ParseTextFormInParts), its model and its
  // code alike. What comes out is the same whatever it is.
  unsigned threads = 1;
};

// Reads a text form into `sink`, in the code page `options` choose (ChooseTextReading).
// EFormFileError naming the line and column of the first thing that is not as the syntax above
// says, or of a byte the page has no character for; the events sent before it stay sent.
void ParseTextForm(std::string_view text, FormSink& sink, const TextFormOptions& options = {});
// The same straight into the form text, the sink called without a virtual call.
void ParseTextForm(std::string_view text, FormTextWriter& writer, const TextFormOptions& options = {});
// The same with the reading chosen already.
void ParseTextForm(std::string_view text, FormSink& sink, const PageReading& reading);
void ParseTextForm(std::string_view text, FormTextWriter& writer, const PageReading& reading);
// The same into `parts`, whose texts joined in order are the form text, each ending with a line's
// end: the text is cut at the headers of children of the form into parts read on up to
// `threads` threads. False, with `parts` as they were, where the text does not cut so, a part
// does not end where the next begins, or a part fails: the whole text is then to be read on one
// thread, which meets the first fault as it always has.
bool ParseTextFormInParts(std::string_view text, std::vector<std::string>& parts, const PageReading& reading,
                          unsigned threads);

}  // namespace quarlin
