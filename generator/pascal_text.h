// Small pieces of Pascal text that both outputs write: comments that fit braces, strings written
// for both compilers, event paths.
#pragma once

#include <string>
#include <string_view>

namespace quarlin {

struct CodePage;

// Whether `text` can stand in a brace comment that is to end at the "}" written after it,
// whichever compiler reads it: it holds no "{", "}" or "(*". A text that cannot is commented
// out to the end of its line instead.
bool FitsBraceComment(std::string_view text);

// `value` with the braces and stars of its strings written as #codes; a character of the
// double-byte page `page` whose trail byte is a brace as the codes of its two bytes.
std::string CommentCharsAsCodes(std::string_view value, const CodePage* page = nullptr);

// `value` with every character above ASCII in its strings written as the #codes of its UTF-8
// bytes, which the LCL's strings hold, those of 8-bit strings taken in `page` (Windows-1252 when
// null); false when it has none.
bool Utf8Strings(std::string_view value, const CodePage* page, std::string& out);

// A value for Delphi and one for Free Pascal where their strings differ.
std::string ForBothCompilers(std::string_view value, const CodePage* page);

// A path whose last part names an event (OnClick, OKButton.OnClick).
bool EventPath(std::string_view path);

// An integer or a decimal number, as the form text writes one.
bool Number(std::string_view text);

bool IdentifierChar(char c);

}  // namespace quarlin
