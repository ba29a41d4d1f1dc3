// Where the command line reads and writes, and how it shows text there: names of files and
// lines of forms can hold control characters, which a terminal would take as its commands.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace quarlin::cli {

// Where the command line reads and writes; the tests give it string streams.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Answers to questions when the form itself comes from `in`; nullptr for none.
  std::istream* terminal = nullptr;
  // Progress is drawn as a bar only on a terminal.
  bool errIsTerminal = false;
};

// `text` as it is shown on standard error: control characters, those of Unicode's C1 block too,
// as escapes ("\n", "\x1B", "\u009B"), bytes that are not UTF-8 as "\xE9"; the rest as it is.
std::string Shown(std::string_view text);
// The same, but for the line ends of a text made of lines.
std::string ShownLines(std::string_view text);

}  // namespace quarlin::cli
