/*
 * Decides whether a name can serve as a Pascal unit name, and makes a usable one where it cannot.
 * WhyNoUnitName is the single test, an empty answer meaning the name is good; SuggestedUnitName
 * asks it first, so a good name comes back unchanged. The functions on file names cut a path down
 * to its stem, put that through these two, and build a file name, an exception or a notice from
 * the answer. No state is kept between calls.
 */
#include "generator/unit_names.h"

#include "files/file_access.h"
#include "readers/unicode.h"

namespace quarlin {

namespace {

// The words Delphi reserves (its reserved words, out and inline among them), and those Free
// Pascal refuses as a unit's name in one of its modes (operator in objfpc), which name nothing
// else.
constexpr std::string_view kReserved[] = {
    "and",           "array",          "as",        "asm",       "begin",    "case",        "class",
    "const",         "constructor",    "destructor", "dispinterface", "div", "do",          "downto",
    "else",          "end",            "except",    "exports",   "file",     "finalization", "finally",
    "for",           "function",       "goto",      "if",        "implementation", "in",    "inherited",
    "initialization", "inline",        "interface", "is",        "label",    "library",     "mod",
    "nil",           "not",            "object",    "of",        "operator", "or",          "out",
    "packed",        "procedure",      "program",   "property",  "raise",    "record",      "repeat",
    "resourcestring", "set",           "shl",       "shr",       "string",   "then",        "threadvar",
    "to",            "try",            "type",      "unit",      "until",    "uses",        "var",
    "while",         "with",           "xor"};

// The ASCII letters of U+00C0 to U+017F, "|" between them; empty for a character that has none.
constexpr std::string_view kLatinLetters =
    "A|A|A|A|A|A|AE|C|E|E|E|E|I|I|I|I|D|N|O|O|O|O|O||O|U|U|U|U|Y|TH|ss|a|a|a|a|a|a|ae|c|e|e|e|e|i|i|i"
    "|i|d|n|o|o|o|o|o||o|u|u|u|u|y|th|y|A|a|A|a|A|a|C|c|C|c|C|c|C|c|D|d|D|d|E|e|E|e|E|e|E|e|E|e|G|g|G"
    "|g|G|g|G|g|H|h|H|h|I|i|I|i|I|i|I|i|I|i|IJ|ij|J|j|K|k|k|L|l|L|l|L|l|L|l|L|l|N|n|N|n|N|n|n|N|n|O|o"
    "|O|o|O|o|OE|oe|R|r|R|r|R|r|S|s|S|s|S|s|S|s|T|t|T|t|T|t|U|u|U|u|U|u|U|u|U|u|U|u|W|w|Y|y|Y|Z|z|Z|z"
    "|Z|z|s";

// "_" counts as a letter, so a name may begin with it; code that needs a real letter must exclude
// it.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Pascal ignores case, so ASCII capitals are lowered before comparing: "Begin" matches "begin".
// The table must stay in lower case.
bool IsReserved(std::string_view word) {
  for (const std::string_view reserved : kReserved) {
    if (reserved.size() != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i)
      same = (word[i] >= 'A' && word[i] <= 'Z' ? word[i] + 32 : word[i]) == reserved[i];
    if (same) return true;
  }
  return false;
}

// The ASCII letters of an accented Latin letter, nullptr for any other character.
const char* LatinLetters(char32_t code, std::string& letters) {
  if (code < 0xC0 || code > 0x17F) return nullptr;
  std::size_t at = 0;
  // Steps over one "|" for each code point after U+00C0, so an entry's position is its meaning:
  // U+00C6 skips six and lands on "AE". Adding or dropping an entry shifts all later ones.
  for (char32_t k = 0xC0; k < code; ++k) at = kLatinLetters.find('|', at) + 1;
  letters = std::string(kLatinLetters.substr(at, kLatinLetters.find('|', at) - at));
  return letters.empty() ? nullptr : letters.c_str();
}

// The name's dotted parts.
template <typename Each>
void EachPart(std::string_view name, Each each) {
  // Empty parts are passed on too: "A..B" gives "A", "" and "B", and an empty name gives one empty
  // part.
  for (std::size_t start = 0;;) {
    const std::size_t dot = name.find('.', start);
    each(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

std::string Stem(std::string_view path) {
  std::string name = FileNamePart(path);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes, so "Main.Form.dfm" leaves "Main.Form". A dot in first place is
  // kept, and ".pas" stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

std::string WhyNoUnitName(std::string_view name) {
  if (name.empty()) return "it has nothing before its extension";
  std::string why;
  EachPart(name, [&](std::string_view part) {
    // A return here leaves only the current part, so later parts are skipped by this test and the
    // first reason found stands.
    if (!why.empty()) return;
    if (part.empty()) {
      why = "it has a dot where a name should stand";
      return;
    }
    if (IsDigit(part.front())) {
      why = "it begins with a digit";
      return;
    }
    for (std::size_t i = 0; i < part.size();) {
      const char c = part[i];
      if (IsLetter(c) || IsDigit(c)) {
        ++i;
        continue;
      }
      char32_t code = 0;
      // The cast matters where char is signed. A length of 0 means no character was decoded, and
      // the byte then gets the general message below.
      const std::size_t length = static_cast<unsigned char>(c) >= 0x80 ? DecodeUtf8(part, i, code) : 0;
      if (length > 0) {
        why = "it holds the letter " + std::string(part.substr(i, length)) + ", which is not ASCII";
      } else if (c == ' ') {
        why = "it holds a blank";
      } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        why = "it holds a character that cannot stand in a name";
      } else {
        why = std::string("it holds \"") + c + "\"";
      }
      return;
    }
    // Each dotted part is tested by itself, so "My.Unit" is refused for its second part.
    if (IsReserved(part)) why = "it is a word Pascal reserves";
  });
  return why;
}

std::string SuggestedUnitName(std::string_view name) {
  if (WhyNoUnitName(name).empty()) return std::string(name);
  std::string made;
  bool replaced = false;  // the last character made is a "_" that stands for others
  const auto other = [&] {
    // "Main - Form" gives "Main_Form": the first blank adds "_", and the hyphen and second blank
    // find `replaced` set. A "_" already at the end also serves for the run. Dots come here too,
    // so a reworked name has none.
    if (!replaced && (made.empty() || made.back() != '_')) made += '_';
    replaced = true;
  };
  std::string letters;
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    if (IsLetter(c) || IsDigit(c)) {
      // A "_" of the name's own right after one that stands for other characters is that one.
      if (c != '_' || !replaced) made += c;
      replaced = false;
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = static_cast<unsigned char>(c) >= 0x80 ? DecodeUtf8(name, i, code) : 0;
    if (length > 0 && LatinLetters(code, letters) != nullptr) {
      made += letters;
      replaced = false;
    } else {
      other();
    }
    // An undecodable byte is stepped over singly, which keeps the loop moving.
    i += length > 0 ? length : 1;
  }
  bool lettersLeft = false;
  for (const char c : made) lettersLeft = lettersLeft || (c != '_' && !IsDigit(c));
  // "123" or "---" ends here. Past this line `made` is not empty, as front() below requires.
  if (!lettersLeft) return "Unit1";
  if (IsDigit(made.front())) made.insert(made.begin(), '_');
  if (IsReserved(made)) made += '1';
  return made;
}

std::string UnitNameForPath(std::string_view path) {
  std::string name = Stem(path);
  // A file named ".pas" is all extension.
  if (name.starts_with('.') && name == FileNamePart(path)) return {};
  return name;
}

std::string MatchingUnitFileName(std::string_view fileName) {
  const std::string file = FileNamePart(fileName);
  const std::string name = UnitNameForPath(file);
  if (WhyNoUnitName(name).empty()) return file;
  // The name is the beginning of the file name, so what follows it is the extension with its dot.
  // For ".pas" the name is empty and the result is "Unit1.pas".
  const std::string extension = file.substr(name.size());
  return SuggestedUnitName(name) + (extension.empty() ? std::string(".pas") : extension);
}

void RequireUnitFileName(std::string_view path) {
  const std::string name = UnitNameForPath(path);
  const std::string why = WhyNoUnitName(name);
  if (why.empty()) return;
  throw EUnitNameError(std::string(path) + ": a unit's file is named as the unit, and " +
                       (name.empty() ? FileNamePart(path) : name) + " makes no Pascal unit name (" + why + "): name it " +
                       MatchingUnitFileName(path));
}

std::string ResultFileName(std::string_view formFileName, bool unit, bool beside) {
  // The suffix is added before the name is judged: "begin.dfm" gives "begin_rt.pas" beside the
  // form, but "begin1.pas" for a unit elsewhere.
  std::string name = Stem(formFileName) + (beside ? "_rt" : "");
  return (unit ? SuggestedUnitName(name) : name) + ".pas";
}

std::string UnitNameNotice(std::string_view formFileName, std::string_view unitName) {
  // Judges the bare stem, without "_rt", so "begin.dfm" brings a notice even when the unit is
  // begin_rt.
  const std::string why = WhyNoUnitName(Stem(formFileName));
  if (why.empty()) return {};
  return "its file name makes no Pascal unit name (" + why + "): the unit is named " + std::string(unitName);
}

}  // namespace quarlin
