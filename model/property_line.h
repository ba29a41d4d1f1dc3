// A property line of the form text, split once by the form text's rules: the path is what stands
// before its first "=", the value what follows it ("Font.Height = -11", "Caption = 'It''s'",
// "Items.Strings = (", "Glyph.Data = {", "Columns = <"). The model finds where the parts stand
// as it reads the line; the writers and the picture ask it rather than split the line again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarlin {

// What a value is, by its first character.
enum class ValueKind : std::uint8_t {
  None,        // nothing after the "=": a value that the next lines give
  String,      // a quote or "#": a string, its pieces joined by "+"
  Number,      // a digit, "-", "+" or ".": an integer or a decimal
  Name,        // a letter or "_": an identifier (True, alClient, a component), a dotted name
  Set,         // "[": a set
  List,        // "(": a list, one value a line up to the ")" that closes it
  Binary,      // "{": binary data, two hex digits a byte up to the "}"
  Collection,  // "<": a collection's items up to the "end>", or none ("<>")
  Other,       // anything else
};

// `text` without its leading and trailing blanks.
std::string_view Trimmed(std::string_view text);

struct PropertyLine {
  std::string_view line;  // the whole line
  std::size_t lead = 0;   // where its path begins: its first character that is no blank
  std::size_t equals = 0;  // where its first "=" stands

  // From the path's first character to the line's end.
  std::string_view Text() const { return line.substr(lead); }
  // The path as the line writes it up to the "=", the blanks before it included ("Left ").
  std::string_view RawPath() const { return line.substr(lead, equals - lead); }
  std::string_view Path() const { return Trimmed(RawPath()); }
  // The value from its first character that is no blank to the line's end, and trimmed.
  std::string_view RawValue() const;
  std::string_view Value() const { return Trimmed(RawValue()); }
  ValueKind Kind() const;
  // An event, by the form text's rule: the path begins with "On".
  bool Event() const { return Text().starts_with("On"); }
};

// The parts of `line`, which holds an "=" (at `equals`, where known).
PropertyLine SplitPropertyLine(std::string_view line, std::size_t equals = std::string_view::npos);

}  // namespace quarlin
