#include "readers/page_reading.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "readers/code_pages.h"
#include "readers/unicode.h"
#include "support/parallel.h"

namespace quarlin {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// The literals read in the fallback page that a note names by their lines.
constexpr std::size_t kLinesNamed = 10;

// The font character sets by the names the form files write (those of the LCL's FontCharsets
// and of Windows' wingdi.h), and the Windows code page each stands for; 0 for none.
struct Charset {
  const char* name;
  int number;
  int codePage;
};
constexpr Charset kCharsets[] = {
    {"ANSI_CHARSET", 0, 1252},         {"DEFAULT_CHARSET", 1, 0},         {"SYMBOL_CHARSET", 2, 0},
    {"MAC_CHARSET", 77, 0},            {"SHIFTJIS_CHARSET", 128, 932},    {"HANGEUL_CHARSET", 129, 949},
    {"HANGUL_CHARSET", 129, 949},      {"JOHAB_CHARSET", 130, 0},         {"GB2312_CHARSET", 134, 936},
    {"CHINESEBIG5_CHARSET", 136, 950}, {"GREEK_CHARSET", 161, 1253},      {"TURKISH_CHARSET", 162, 1254},
    {"VIETNAMESE_CHARSET", 163, 1258}, {"HEBREW_CHARSET", 177, 1255},     {"ARABIC_CHARSET", 178, 1256},
    {"BALTIC_CHARSET", 186, 1257},     {"RUSSIAN_CHARSET", 204, 1251},    {"THAI_CHARSET", 222, 874},
    {"EASTEUROPE_CHARSET", 238, 1250}, {"OEM_CHARSET", 255, 0},
};

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsNamePart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

struct FoundCharset {
  const CodePage* page = nullptr;
  std::string_view line;  // "Font.Charset = GB2312_CHARSET", as the form writes it
  std::size_t at = kNone;
};

// The property line around the "harset" at `at` (of "Charset" or "CharSet"), if it is one whose
// path ends in Charset: its value and the page that names.
bool CharsetLine(std::string_view text, std::size_t at, FoundCharset& found) {
  if (at < 2 || !SameLetters(text.substr(at - 2, 2), "CH")) return false;
  const std::size_t nameStart = at - 2;
  std::size_t end = at + 5;
  if (end > text.size() || !SameLetters(text.substr(at, 5), "ARSET")) return false;
  if (end < text.size() && IsNamePart(text[end])) return false;
  // The path: names and dots back to the blanks that begin the line.
  std::size_t start = nameStart;
  while (start > 0 && (IsNamePart(text[start - 1]) || text[start - 1] == '.')) --start;
  if (start != nameStart && text[nameStart - 1] != '.') return false;
  std::size_t before = start;
  while (before > 0 && IsBlank(text[before - 1])) --before;
  if (before > 0 && !IsLineEnd(text[before - 1])) return false;
  while (end < text.size() && IsBlank(text[end])) ++end;
  if (end >= text.size() || text[end] != '=') return false;
  ++end;
  while (end < text.size() && IsBlank(text[end])) ++end;
  std::size_t valueEnd = end;
  while (valueEnd < text.size() && (IsNamePart(text[valueEnd]) || text[valueEnd] == '-')) ++valueEnd;
  std::size_t after = valueEnd;
  while (after < text.size() && IsBlank(text[after])) ++after;
  if (valueEnd == end || (after < text.size() && !IsLineEnd(text[after]))) return false;
  found.page = CharsetPage(text.substr(end, valueEnd - end));
  found.line = text.substr(start, valueEnd - start);
  found.at = start;
  return true;
}

// The Font.Charset value that names the page to read in: the first that names one other than
// Windows-1252, else the first that names Windows-1252; none when no value names a page.
FoundCharset FindCharset(std::string_view text) {
  FoundCharset other, western;
  for (const char* needle : {"harset", "harSet", "HARSET"}) {
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
      FoundCharset found;
      if (!CharsetLine(text, at + 1, found) || found.page == nullptr) continue;
      FoundCharset& first = found.page != &Windows1252() ? other : western;
      if (first.at == kNone || found.at < first.at) first = found;
      if (&first == &other) break;  // the needle's later lines come after it
    }
  }
  return other.page != nullptr ? other : western;
}

// What the literals and names beyond ASCII of some lines hold.
struct Survey {
  // The bytes beyond ASCII of literals and names that are UTF-8, and of those that are not.
  std::size_t utf8 = 0, notUtf8 = 0;
  std::vector<std::size_t> otherAt;     // where the first literals beyond ASCII that are not begin
  std::size_t others = 0;               // how many such literals there are
  std::size_t unreadable = kNone;       // the first byte beyond ASCII the page cannot read
  std::size_t unreadableOther = kNone;  // the same in literals and names that are not UTF-8
  bool beyondAscii = false;             // a literal beyond ASCII

  void Join(const Survey& next) {
    utf8 += next.utf8;
    notUtf8 += next.notUtf8;
    for (const std::size_t at : next.otherAt)
      if (otherAt.size() < kLinesNamed) otherAt.push_back(at);
    others += next.others;
    if (unreadable == kNone) unreadable = next.unreadable;
    if (unreadableOther == kNone) unreadableOther = next.unreadableOther;
    beyondAscii = beyondAscii || next.beyondAscii;
  }
};

// The first byte of text[begin, end) that `page` has no character for (a lead byte may take a
// trail byte past `end`); kNone when it reads them all.
std::size_t Unreadable(std::string_view text, std::size_t begin, std::size_t end, const CodePage& page) {
  char32_t code = 0;
  for (std::size_t at = begin; at < end;) {
    const std::size_t length = DecodeCharacter(page, text, at, code);
    if (length == 0 || code == 0) return at;
    at += length;
  }
  return kNone;
}

bool BeyondAscii(std::string_view text, std::size_t begin, std::size_t end) {
  for (std::size_t at = begin; at < end; ++at)
    if (static_cast<unsigned char>(text[at]) >= 0x80) return true;
  return false;
}

// Looks through the line text[begin, end), which holds a byte beyond ASCII. With `names`, a text
// form's: its names too. Without, a binary form's form text, whose long strings its writer cut
// into pieces joined by " + " before it knew the page, perhaps inside a character: such pieces
// are read as the one string they are.
void SurveyLine(std::string_view text, std::size_t begin, std::size_t end, const CodePage& page, bool names,
                Survey& survey) {
  std::string joined;
  const auto note = [&](std::string_view token, std::size_t from, bool literal) {
    const bool utf8 = IsUtf8(token);
    if (literal) survey.beyondAscii = true;
    const std::size_t unreadable = Unreadable(token, 0, token.size(), page) == kNone ? kNone : from;
    if (survey.unreadable == kNone) survey.unreadable = unreadable;
    std::size_t beyond = 0;
    for (const char c : token) beyond += static_cast<unsigned char>(c) >= 0x80;
    if (utf8) {
      survey.utf8 += beyond;
      return;
    }
    survey.notUtf8 += beyond;
    if (survey.unreadableOther == kNone) survey.unreadableOther = unreadable;
    if (!literal) return;
    if (survey.otherAt.size() < kLinesNamed) survey.otherAt.push_back(from);
    ++survey.others;
  };
  for (std::size_t at = begin; at < end;) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\'') {
      std::size_t close = at;
      LiteralIsUtf8(text, at, &close);
      std::string_view literal = text.substr(at + 1, close - at - 1);
      if (!names && text.substr(close, 4) == " + '") {
        joined.assign(literal);
        while (text.substr(close, 4) == " + '") {
          joined.pop_back();  // the apostrophe that closed the piece before
          const std::size_t open = close + 3;
          LiteralIsUtf8(text, open, &close);
          joined.append(text.substr(open + 1, close - open - 1));
        }
        literal = joined;
      }
      if (BeyondAscii(literal, 0, literal.size())) note(literal, at + 1, true);
      at = close;
    } else if (c >= 0x80) {
      std::size_t run = at;
      while (run < end && static_cast<unsigned char>(text[run]) >= 0x80) ++run;
      // A lead byte of the page may take an ASCII trail byte after the run.
      if (names) note(text.substr(at, std::min(run + 1, end) - at), at, false);
      at = run;
    } else {
      ++at;
    }
  }
}

// Looks through text[begin, end), whole lines, for the lines that hold bytes beyond ASCII.
Survey SurveyLines(std::string_view text, std::size_t begin, std::size_t end, const CodePage& page, bool names) {
  Survey survey;
  const char* const data = text.data();
  for (std::size_t at = begin; at < end;) {
    // Runs of ASCII, eight bytes at a time.
    std::uint64_t eight = 0;
    while (at + 8 <= end && (std::memcpy(&eight, data + at, 8), (eight & 0x8080808080808080ull) == 0)) at += 8;
    while (at < end && static_cast<unsigned char>(data[at]) < 0x80) ++at;
    if (at == end) break;
    std::size_t lineStart = at;
    while (lineStart > begin && !IsLineEnd(data[lineStart - 1])) --lineStart;
    std::size_t lineEnd = at;
    while (lineEnd < end && !IsLineEnd(data[lineEnd])) ++lineEnd;
    SurveyLine(text, lineStart, lineEnd, page, names, survey);
    at = lineEnd;
  }
  return survey;
}

// The same on up to `threads` threads, each taking whole lines.
Survey SurveyText(std::string_view text, std::size_t from, const CodePage& page, bool names, unsigned threads) {
  threads = text.size() >= ParallelThreshold() ? std::max(1u, threads) : 1;
  std::vector<std::size_t> cuts{from};
  for (unsigned k = 1; k < threads; ++k) {
    std::size_t at = std::max(PieceStart(text.size(), threads, k), cuts.back());
    while (at < text.size() && !IsLineEnd(text[at])) ++at;
    while (at < text.size() && IsLineEnd(text[at])) ++at;
    cuts.push_back(at);
  }
  cuts.push_back(text.size());
  std::vector<Survey> parts(threads);
  RunJobs(threads, [&](unsigned k) { parts[k] = SurveyLines(text, cuts[k], cuts[k + 1], page, names); });
  Survey survey;
  for (const Survey& part : parts) survey.Join(part);
  return survey;
}

// The lines (from 1) of offsets in rising order; a line ends at LF, CR LF or a CR alone.
std::vector<int> LinesOf(std::string_view text, const std::vector<std::size_t>& offsets) {
  std::vector<int> lines;
  int line = 1;
  std::size_t at = 0;
  for (const std::size_t offset : offsets) {
    for (; at < offset && at < text.size(); ++at)
      if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) ++line;
    lines.push_back(line);
  }
  return lines;
}

int LineOf(std::string_view text, std::size_t offset) { return LinesOf(text, {offset}).front(); }

bool WholeTextIsUtf8(std::string_view text, unsigned threads) {
  // A large text is looked through in parts on the threads it may take, each cut before a byte
  // that begins a character, so that every character lies whole in one part.
  threads = text.size() >= ParallelThreshold() ? std::max(1u, threads) : 1;
  std::vector<std::size_t> cuts{0};
  for (unsigned k = 1; k < threads; ++k) {
    std::size_t at = std::max(PieceStart(text.size(), threads, k), cuts.back());
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    cuts.push_back(at);
  }
  cuts.push_back(text.size());
  std::vector<char> valid(threads, 0);
  RunJobs(threads, [&](unsigned k) { valid[k] = IsUtf8(text.substr(cuts[k], cuts[k + 1] - cuts[k])); });
  return std::find(valid.begin(), valid.end(), 0) == valid.end();
}

// The page a Font.Charset value names for the text, or Windows-1252 where none does or the one
// named cannot read what it is to read (`unreadable`, once the survey made with it is known).
void ChoosePage(std::string_view text, const FoundCharset& charset, std::size_t unreadable, PageReading& reading,
                const CodePage*& page) {
  page = charset.page != nullptr ? charset.page : &Windows1252();
  if (charset.page == nullptr) return;
  if (unreadable != kNone && charset.page != &Windows1252()) {
    reading.refused = charset.page;
    reading.refusedCharset = std::string(charset.line);
    reading.refusedCharsetLine = LineOf(text, charset.at);
    reading.refusedLine = LineOf(text, unreadable);
    page = &Windows1252();
    return;
  }
  reading.charset = std::string(charset.line);
  reading.charsetLine = LineOf(text, charset.at);
}

// "line 5", "lines 5 and 9", "lines 5, 9 and 12".
std::string LinesText(const std::vector<int>& lines) {
  std::string text = lines.size() > 1 ? "lines " : "line ";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) text += k + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[k]);
  }
  return text;
}

}  // namespace

const CodePage* CharsetPage(std::string_view value) {
  int number = -1;
  if (!value.empty() && value.front() >= '0' && value.front() <= '9') {
    number = 0;
    for (const char c : value) {
      if (c < '0' || c > '9' || number > 1000) return nullptr;
      number = number * 10 + (c - '0');
    }
  }
  for (const Charset& charset : kCharsets) {
    if (number >= 0 ? charset.number != number : !SameLetters(value, charset.name)) continue;
    return charset.codePage == 0 ? nullptr : FindCodePage(std::to_string(charset.codePage));
  }
  return nullptr;
}

bool LiteralIsUtf8(std::string_view text, std::size_t open, std::size_t* end) {
  std::size_t at = open + 1;
  for (;;) {
    while (at < text.size() && text[at] != '\'' && !IsLineEnd(text[at])) ++at;
    if (at + 1 < text.size() && text[at] == '\'' && text[at + 1] == '\'') {
      at += 2;
      continue;
    }
    break;
  }
  if (end != nullptr) *end = at < text.size() && text[at] == '\'' ? at + 1 : at;
  return IsUtf8(text.substr(open + 1, at - open - 1));
}

PageReading ChooseTextReading(std::string_view text, const CodePage* named, unsigned threads) {
  PageReading reading;
  reading.named = named != nullptr;
  static const CodePage& utf8 = *FindCodePage("utf-8");
  if (named != nullptr && !IsUtf8(*named)) {
    reading.page = named;
    return reading;
  }
  reading.page = &utf8;
  if (WholeTextIsUtf8(text, threads)) return reading;
  reading.beyondAscii = true;
  const FoundCharset charset = FindCharset(text);
  // A byte-order mark says nothing of the text after it.
  const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const Survey survey =
      SurveyText(text, bom, charset.page != nullptr ? *charset.page : Windows1252(), true, threads);
  // A text whose bytes beyond ASCII are UTF-8 more than not, and any text when UTF-8 is named, is
  // UTF-8 but for what is not; any other is in one legacy page throughout, where a short string
  // may be UTF-8 by chance (two bytes of a double-byte page often are).
  const bool mixed = named != nullptr || (survey.utf8 > 0 && survey.utf8 >= survey.notUtf8);
  const CodePage* page = nullptr;
  ChoosePage(text, charset, mixed ? survey.unreadableOther : survey.unreadable, reading, page);
  if (!mixed) {
    reading.page = page;
    return reading;
  }
  reading.fallback = page;
  reading.fallbackLines = LinesOf(text, survey.otherAt);
  reading.fallbackLines.erase(std::unique(reading.fallbackLines.begin(), reading.fallbackLines.end()),
                              reading.fallbackLines.end());
  reading.fallbackLiterals = survey.others;
  return reading;
}

PageReading ChooseBinaryReading(std::string_view formText, const CodePage* named) {
  PageReading reading;
  reading.binary = true;
  reading.named = named != nullptr;
  if (named != nullptr) {
    reading.page = named;
    return reading;
  }
  const FoundCharset charset = FindCharset(formText);
  const Survey survey = SurveyText(formText, 0, charset.page != nullptr ? *charset.page : Windows1252(), false, 1);
  reading.beyondAscii = survey.beyondAscii;
  if (!reading.beyondAscii) {
    // The page matters to no string: it is the one chosen, and nothing is told of it.
    reading.page = charset.page != nullptr ? charset.page : &Windows1252();
    return reading;
  }
  ChoosePage(formText, charset, survey.unreadable, reading, reading.page);
  return reading;
}

std::string ReadingNote(const PageReading& reading) {
  if (!reading.beyondAscii || reading.page == nullptr || (reading.named && reading.fallback == nullptr)) return {};
  const CodePage& page = reading.fallback != nullptr ? *reading.fallback : *reading.page;
  std::string note;
  if (reading.binary) {
    note = std::string("the form's 8-bit strings were read as ") + page.title;
  } else if (reading.fallback == nullptr) {
    note = std::string("the form text is not UTF-8; it was read as ") + page.title;
  } else if (reading.fallbackLines.empty()) {
    note = std::string("the form text is UTF-8 but for some names, which were read as ") + page.title;
  } else if (reading.fallbackLiterals > kLinesNamed) {
    note = "the form text is UTF-8 but for " + std::to_string(reading.fallbackLiterals) + " strings, the first on " +
           LinesText(reading.fallbackLines) + ", which were read as " + page.title;
  } else {
    note = std::string("the form text is UTF-8 but for the ") + (reading.fallbackLiterals > 1 ? "strings" : "string") +
           " on " + LinesText(reading.fallbackLines) + ", which " + (reading.fallbackLiterals > 1 ? "were" : "was") +
           " read as " + page.title;
  }
  if (!reading.charset.empty())
    note += ", from " + reading.charset + " on line " + std::to_string(reading.charsetLine);
  if (reading.refused != nullptr)
    note += std::string(": ") + reading.refused->title + ", which " + reading.refusedCharset +
            " on line " + std::to_string(reading.refusedCharsetLine) + " names, has no character for a byte on line " +
            std::to_string(reading.refusedLine);
  return note;
}

}  // namespace quarlin
