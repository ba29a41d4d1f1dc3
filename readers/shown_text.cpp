/*
 * Turns form text or code whose bytes may be in a legacy page into UTF-8 for display. A cheap test
 * first finds text that needs no change; the rest is walked byte by byte, ASCII copied and
 * anything else decoded one character at a time. Whether the walk stands between apostrophes
 * decides if UTF-8 is tried before the page.
 */
#include "readers/shown_text.h"

#include <cstring>

#include "readers/code_pages.h"
#include "readers/unicode.h"
#include "support/line_list.h"

namespace quarlin {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool AllAscii(std::string_view text) {
  const char* const data = text.data();
  std::size_t at = 0;
  // Eight bytes are tested at once by their high bits; the loop below takes the last seven or
  // fewer.
  for (std::uint64_t eight = 0; at + 8 <= text.size(); at += 8) {
    std::memcpy(&eight, data + at, 8);
    if ((eight & 0x8080808080808080ull) != 0) return false;
  }
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(data[at]) >= 0x80) return false;
  return true;
}

// Appends the character at text[at] in `page` (UTF-8 when it has none of its own); how many
// bytes it took.
std::size_t AppendCharacter(std::string& out, std::string_view text, std::size_t at, const CodePage& page,
                            bool utf8First) {
  char32_t code = 0;
  // With Windows-1252 as page, bytes C3 A9 come out as one character, é, outside apostrophes, but
  // as two, Ã©, inside them.
  if (utf8First || IsUtf8(page)) {
    if (const std::size_t length = DecodeUtf8(text, at, code); length > 0) {
      out.append(text.substr(at, length));
      return length;
    }
  }
  if (!IsUtf8(page)) {
    const std::size_t length = DecodeCharacter(page, text, at, code);
    if (length > 0 && code != 0) {
      AppendUtf8(out, code);
      return length;
    }
    if (length > 0) {
      out += kReplacement;
      return length;
    }
  }
  // Taking one byte keeps the caller's loop moving, and the byte after it is decoded afresh.
  out += kReplacement;
  return 1;
}

}  // namespace

bool ShownAsItIs(std::string_view text, const CodePage& page) {
  return AllAscii(text) || (IsUtf8(page) && IsUtf8(text));
}

namespace {
void AppendShown(std::string& out, std::string_view text, const CodePage& page) {
  // A doubled apostrophe flips this twice, so the string is still open after it.
  bool quoted = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      // A string's text ends at its apostrophe, or at the end of its line.
      if (c == '\'') quoted = !quoted;
      if (c == '\n' || c == '\r') quoted = false;
      out += static_cast<char>(c);
      ++at;
      continue;
    }
    at += AppendCharacter(out, text, at, page, !quoted);
  }
}
}  // namespace

std::string ShownText(std::string_view text, const CodePage& page) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  AppendShown(out, text, page);
  return out;
}

std::string ShowText(std::string text, const CodePage& page) {
  return ShownAsItIs(text, page) ? text : ShownText(text, page);
}

// `shown` is emptied before `lines` is read, so the two must be different lists.
bool ShowLines(const LineList& lines, const CodePage& page, LineList& shown) {
  shown.Clear();
  bool asItIs = true;
  lines.ForEach([&](std::string_view line) { asItIs = asItIs && ShownAsItIs(line, page); });
  if (asItIs) return false;
  std::string text;
  text.reserve(lines.CharacterCount() + lines.CharacterCount() / 4 + 2 * static_cast<std::size_t>(lines.Count()));
  lines.ForEach([&](std::string_view line) {
    AppendShown(text, line, page);
    text += "\r\n";
  });
  shown.AssignText(std::move(text));
  return true;
}

}  // namespace quarlin
