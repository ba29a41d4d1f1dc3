#include "generator/pascal_text.h"

#include <algorithm>

#include "readers/code_pages.h"
#include "readers/unicode.h"

namespace quarlin {

namespace {

// The #code of a byte: #$C2 for 0xC2.
void AppendByteCode(unsigned char byte, std::string& out) {
  static const char* const kDigits = "0123456789ABCDEF";
  out += "#$";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// The #codes of a character's UTF-8 bytes: #$C2#$A9 for U+00A9.
void AppendUtf8Codes(char32_t code, std::string& out) {
  std::string bytes;
  AppendUtf8(bytes, code);
  for (const char b : bytes) AppendByteCode(static_cast<unsigned char>(b), out);
}

// Reads the #code at `i` (decimal or $hex); false when there is none.
bool ReadCode(std::string_view text, std::size_t& i, char32_t& code) {
  std::size_t k = i + 1;
  const bool hex = k < text.size() && text[k] == '$';
  if (hex) ++k;
  const std::size_t start = k;
  char32_t value = 0;
  for (; k < text.size() && k - start < 8; ++k) {
    const char c = text[k];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  if (k == start) return false;
  i = k;
  code = value;
  return true;
}

}  // namespace

bool FitsBraceComment(std::string_view text) {
  // A "}" ends a brace comment early under every compiler, and the rest of the text becomes
  // code. Free Pascal's own modes (fpc, and objfpc, which Lazarus uses) nest brace comments: a
  // "{" leaves the comment open past its "}", and a "}" on a later line ends it there, the rest
  // of that line compiled. Delphi and Free Pascal's delphi and tp modes nest nothing. Inside
  // braces "(*" opens nothing in any of them ("(* *)" nests only in itself, and in the fpc
  // modes alone), but a text holding it is no event or text height either, and a line comment
  // leaves it nothing to open whatever reads the line.
  return text.find_first_of("{}") == std::string_view::npos && text.find("(*") == std::string_view::npos;
}

std::string CommentCharsAsCodes(std::string_view value, const CodePage* page) {
  std::string out;
  out.reserve(value.size());
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\'') quoted = !quoted;
    const auto byte = static_cast<unsigned char>(c);
    if (quoted && page != nullptr && IsLeadByte(*page, byte) && i + 1 < value.size() &&
        static_cast<unsigned char>(value[i + 1]) >= 0x40) {
      // A character of a double-byte page whose trail byte is a brace is written as the codes
      // of both its bytes, which an 8-bit string holds as they are.
      const char trail = value[i + 1];
      ++i;
      if (trail != '{' && trail != '}') {
        out += c;
        out += trail;
        continue;
      }
      out += '\'';
      AppendByteCode(byte, out);
      AppendByteCode(static_cast<unsigned char>(trail), out);
      out += '\'';
      continue;
    }
    if (quoted && (c == '{' || c == '}' || c == '*')) {
      out += c == '{' ? "'#123'" : c == '}' ? "'#125'" : "'#42'";
    } else {
      out += c;
    }
  }
  return out;
}

bool Utf8Strings(std::string_view value, const CodePage* codePage, std::string& out) {
  const CodePage& page = codePage != nullptr ? *codePage : Windows1252();
  out.clear();
  bool changed = false;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    if (c == '\'') {
      // '' inside a literal is a quote of its text; the literal goes on.
      quoted = !quoted;
      out += c;
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (quoted && byte >= 0x80) {
      // An 8-bit string's own character, in the form's code page (one byte, or a double-byte
      // page's two). In UTF-8 (a Lazarus form's 8-bit strings) it is already one of the bytes
      // the LCL's strings hold.
      out += '\'';
      std::size_t length = 1;
      if (IsUtf8(page)) {
        AppendByteCode(byte, out);
      } else {
        char32_t decoded = 0;
        length = std::max<std::size_t>(DecodeCharacter(page, value, i, decoded), 1);
        if (decoded == 0) length = 1;
        AppendUtf8Codes(decoded != 0 ? decoded : byte, out);
      }
      out += '\'';
      changed = true;
      i += length;
      continue;
    }
    char32_t code = 0;
    std::size_t next = i;
    if (!quoted && c == '#' && ReadCode(value, next, code) && code >= 0x80) {
      // A UTF-16 code unit; a surrogate pair is one character.
      std::size_t after = next;
      char32_t low = 0;
      if (code >= 0xD800 && code < 0xDC00 && after < value.size() && value[after] == '#' &&
          ReadCode(value, after, low) && low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        next = after;
      }
      AppendUtf8Codes(code, out);
      changed = true;
      i = next;
      continue;
    }
    out.append(value.substr(i, next > i ? next - i : 1));
    i = next > i ? next : i + 1;
  }
  return changed;
}

std::string ForBothCompilers(std::string_view value, const CodePage* page) {
  std::string utf8;
  if (!Utf8Strings(value, page, utf8)) return std::string(value);
  // A compiler skipping the other branch looks for comments, not strings: a brace or star in
  // one would open a comment there that swallows the rest.
  const CodePage* doubleByte = page != nullptr && IsDoubleByte(*page) ? page : nullptr;
  return "{$IFDEF FPC}" + CommentCharsAsCodes(utf8) + "{$ELSE}" + CommentCharsAsCodes(value, doubleByte) + "{$ENDIF}";
}

bool EventPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
  return last.size() > 2 && last[0] == 'O' && last[1] == 'n' && last[2] >= 'A' && last[2] <= 'Z';
}

bool Number(std::string_view text) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  bool digits = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits = true;
    else if (text[i] != '.') return false;
  }
  return digits;
}

bool IdentifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace quarlin
