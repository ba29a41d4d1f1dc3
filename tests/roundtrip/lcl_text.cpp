/*
 * Reads the text form of an LCL form into a tree of objects and tells the first place where two
 * such trees differ. The text is cut into lines with their depth, a recursive parser builds the
 * tree from those depths, and the comparison walks both trees together, an object's properties
 * before its children. Two lighter readers use the same cut lines without building a tree: one
 * collects the classes a form names, the other compares lists of event handlers. Malformed text
 * throws from the parser, while a difference comes back as a message and nullopt means none was
 * found.
 */
#include "roundtrip/lcl_text.h"

#include "readers/code_pages.h"
#include "readers/unicode.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quarlin::roundtrip {

namespace {

struct Line {
  std::size_t indent;
  std::string text;  // without the indentation
};

// Lines that are empty or hold only spaces are dropped, and a final "\r" is removed, so texts with
// either line end read alike. Only spaces count as depth.
std::vector<Line> SplitIndented(const std::string& text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent != std::string::npos) lines.push_back({indent, line.substr(indent)});
    start = end + 1;
  }
  return lines;
}

bool IsHeader(const std::string& text) {
  for (const char* word : {"object ", "inherited ", "inline "})
    if (text.rfind(word, 0) == 0) return true;
  return false;
}

// The LCL writes the ")" of a list and the "}" of binary data on a line of their own, as deep as
// the property's line.
bool ClosesValue(const Line& line, const Line& property) {
  // Without this test the closing line, being no deeper than its property, would be read as the
  // object's next member and throw for want of " = ".
  return line.indent == property.indent && (line.text == ")" || line.text == "}");
}

std::string HeaderName(const std::string& header) {
  const std::size_t colon = header.find(':');
  if (colon == std::string::npos) return {};
  const std::size_t space = header.find(' ');
  // For "object Button1: TButton" the space is at 6 and the colon at 14, so 7 characters from 7 on
  // give "Button1". A header without a colon has returned an empty name above.
  return header.substr(space + 1, colon - space - 1);
}

// All calls of Object share the cursor next_: each starts on its header line and leaves the cursor
// just past its "end", where the caller goes on.
class Parser {
 public:
  explicit Parser(const std::string& text) : lines_(SplitIndented(text)) {}

  LclObject Root() {
    if (lines_.empty() || !IsHeader(lines_[0].text)) throw std::runtime_error("the text does not begin with an object");
    LclObject root = Object();
    if (next_ != lines_.size()) throw std::runtime_error("text after the root object's end");
    return root;
  }

 private:
  LclObject Object() {
    const Line& header = lines_[next_++];
    LclObject object;
    object.header = header.text;
    object.name = HeaderName(header.text);
    while (next_ < lines_.size()) {
      const Line& line = lines_[next_];
      // Members sit exactly two spaces deeper than their header. A line no deeper than the header
      // must be this object's "end"; anything else there means that the end is missing, and breaks
      // out to the throw below.
      if (line.indent <= header.indent) {
        if (line.indent == header.indent && line.text == "end") {
          ++next_;
          return object;
        }
        break;
      }
      if (IsHeader(line.text) && line.indent == header.indent + 2) {
        object.children.push_back(Object());
        continue;
      }
      const std::size_t equals = line.text.find(" = ");
      if (equals == std::string::npos || line.indent != header.indent + 2)
        throw std::runtime_error("unexpected line in object " + object.header + ": " + line.text);
      std::string value = line.text.substr(equals + 3);
      // Takes in the value's further lines, with depth counted from the property's line, so that
      // equal lists in objects nested differently compare equal. A property at depth 4 with an
      // item at 6 and ")" at 4 gives "(", then the item after two spaces, then ")".
      for (++next_; next_ < lines_.size() && (lines_[next_].indent > line.indent || ClosesValue(lines_[next_], line));
           ++next_)
        value += "\n" + std::string(lines_[next_].indent - line.indent, ' ') + lines_[next_].text;
      object.properties.emplace_back(line.text.substr(0, equals), std::move(value));
    }
    throw std::runtime_error("object " + object.header + " has no end");
  }

  std::vector<Line> lines_;
  std::size_t next_ = 0;
};

std::string Shown(const std::optional<std::string>& value) {
  if (!value) return "absent";
  std::string shown = *value;
  // Keeps a long value to 60 bytes, the three dots included.
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  return shown;
}

// The two values as told in a difference: a value of several lines by its first line that
// differs.
std::string Difference(const std::optional<std::string>& mine, const std::optional<std::string>& other) {
  if (mine && other && (mine->find('\n') != std::string::npos || other->find('\n') != std::string::npos)) {
    std::size_t start = 0;
    int line = 1;
    for (;;) {
      const std::size_t a = mine->find('\n', start), b = other->find('\n', start);
      const std::string left = mine->substr(start, a == std::string::npos ? std::string::npos : a - start);
      const std::string right = other->substr(start, b == std::string::npos ? std::string::npos : b - start);
      // Every line before this one was equal, so `start` is the same offset in both texts. The
      // walk also stops where either text runs out, so `a + 1` below is a valid start in both.
      if (left != right || a != b || a == std::string::npos) {
        // The min turns the npos of an empty or all-space line into the text's size, so substr
        // gives an empty string instead of throwing.
        auto trim = [](const std::string& text) { return text.substr(std::min(text.find_first_not_of(' '), text.size())); };
        return "line " + std::to_string(line) + " generated " + Shown(trim(left)) + ", original " + Shown(trim(right));
      }
      start = a + 1;
      ++line;
    }
  }
  return "generated " + Shown(mine) + ", original " + Shown(other);
}

using Properties = std::map<std::string, std::string>;

// A text that is not UTF-8 read as Windows-1252, the code page of Western Delphi forms.
std::string AsUtf8(const std::string& text) {
  if (IsUtf8(text)) return text;
  static const CodePage& windows1252 = *FindCodePage("windows-1252");
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A byte for which DecodeByte gives 0 is kept as the code point of its own number, so it isn't
    // lost; a real zero byte stays zero.
    const char32_t code = DecodeByte(windows1252, byte);
    AppendUtf8(out, code != 0 || byte == 0 ? code : byte);
  }
  return out;
}

// The properties of an object, as they are compared: the original's texts in an 8-bit code page
// decoded (`original`), the generated code's as the bytes it gave.
Properties Normalised(const LclObject& object, bool original, bool root) {
  // The map puts properties in the order of their names, so the order in which they were written
  // makes no difference. Of a name given twice, emplace keeps the first value.
  Properties properties;
  for (const auto& [path, value] : object.properties) properties.emplace(path, original ? AsUtf8(value) : value);
  // The client size is left out of the comparison for every object, LCLVersion for the root alone.
  properties.erase("ClientWidth");
  properties.erase("ClientHeight");
  if (root) properties.erase("LCLVersion");
  return properties;
}

std::optional<std::string> Compare(const LclObject& generated, const LclObject& original, const std::string& path,
                                   bool root) {
  const Properties ours = Normalised(generated, false, root);
  const Properties theirs = Normalised(original, true, root);
  auto a = ours.begin();
  auto b = theirs.begin();
  // Walks the two sorted maps in step; the smaller name is missing from the other side. With
  // Caption and Width generated against Caption, Height and Width, equal Captions are passed over,
  // then Height sorts before Width and is told as "generated absent".
  while (a != ours.end() || b != theirs.end()) {
    std::string property;
    std::optional<std::string> mine, other;
    if (b == theirs.end() || (a != ours.end() && a->first < b->first)) {
      property = a->first;
      mine = (a++)->second;
    } else if (a == ours.end() || b->first < a->first) {
      property = b->first;
      other = (b++)->second;
    } else {
      property = a->first;
      mine = (a++)->second;
      other = (b++)->second;
      if (*mine == *other) continue;
    }
    return path + "." + property + ": " + Difference(mine, other);
  }
  // Children are paired by position, so the same children in another order differ. A differing
  // count is told only after all the pairs agree, and then by the first child without a partner.
  const std::size_t common = std::min(generated.children.size(), original.children.size());
  for (std::size_t i = 0; i < common; ++i) {
    const LclObject& mine = generated.children[i];
    const LclObject& other = original.children[i];
    if (mine.header != other.header)
      return path + ": child " + std::to_string(i + 1) + ": generated " + mine.header + ", original " + other.header;
    if (auto difference = Compare(mine, other, ObjectPath(path, other, i), false)) return difference;
  }
  if (generated.children.size() != original.children.size()) {
    const bool more = generated.children.size() > original.children.size();
    const LclObject& extra = more ? generated.children[common] : original.children[common];
    return path + ": child " + std::to_string(common + 1) + ": generated " + (more ? extra.header : "absent") +
           ", original " + (more ? "absent" : extra.header);
  }
  return std::nullopt;
}

}  // namespace

LclObject ParseLclText(const std::string& text) { return Parser(text).Root(); }

// Needs no well-formed tree: it looks at header lines alone and does not throw on a missing "end".
std::set<std::string> FormClasses(const std::string& formText) {
  std::set<std::string> classes;
  bool root = true;
  for (const Line& line : SplitIndented(formText)) {
    // The header words in any letter case, as Pascal's own reader takes them.
    std::string word = line.text.substr(0, line.text.find(' '));
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word.size() == line.text.size() || (word != "object" && word != "inherited" && word != "inline")) continue;
    const std::size_t colon = line.text.find(':');
    // Without a colon the class follows the header word itself, as in "object TButton". The name
    // ends at the first character that is no letter, digit or underscore, so anything after it is
    // left out.
    std::size_t start = colon == std::string::npos ? word.size() : colon + 1;
    start = line.text.find_first_not_of(' ', start);
    if (start == std::string::npos) continue;
    std::size_t end = start;
    while (end < line.text.size() && (std::isalnum(static_cast<unsigned char>(line.text[end])) || line.text[end] == '_'))
      ++end;
    if (end == start) continue;
    // The first header with a readable class is the form itself, whose class is not collected.
    if (!root) classes.insert(line.text.substr(start, end - start));
    root = false;
  }
  return classes;
}

std::string ObjectPath(const std::string& parentPath, const LclObject& object, std::size_t index) {
  // The index counts from 0 and the path from 1, so a nameless third child is "#3".
  const std::string own = object.name.empty() ? "#" + std::to_string(index + 1) : object.name;
  return parentPath.empty() ? own : parentPath + "." + own;
}

std::optional<std::string> CompareEvents(const std::string& generated, const std::string& original) {
  auto read = [](const std::string& text) {
    std::map<std::string, std::string> events;
    for (const Line& line : SplitIndented(text)) {
      const std::size_t equals = line.text.find(" = ");
      // Lines without " = " are passed over, and a path given twice keeps its last handler.
      if (equals != std::string::npos) events[line.text.substr(0, equals)] = line.text.substr(equals + 3);
    }
    return events;
  };
  const auto ours = read(generated), theirs = read(original);
  // The union of both sides' paths, sorted, so a handler missing from either side is found and the
  // first difference goes by path, not by line.
  std::set<std::string> paths;
  for (const auto& [path, handler] : ours) paths.insert(path);
  for (const auto& [path, handler] : theirs) paths.insert(path);
  for (const auto& path : paths) {
    const auto mine = ours.find(path), other = theirs.find(path);
    const std::string left = mine == ours.end() ? "absent" : mine->second;
    const std::string right = other == theirs.end() ? "absent" : other->second;
    if (left != right) return path + ": generated " + left + ", original " + right;
  }
  return std::nullopt;
}

std::optional<std::string> CompareForms(const LclObject& generated, const LclObject& original) {
  // The roots' own headers are not compared, only those of their children; the path starts with
  // the original's name.
  return Compare(generated, original, ObjectPath("", original, 0), true);
}

}  // namespace quarlin::roundtrip
