// What the fuzz targets check beyond "no crash": the form text's own shape, and that form text
// read back as a text form gives itself again.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "readers/form_file.h"
#include "readers/form_text_writer.h"
#include "readers/text_form_parser.h"

namespace quarlin::fuzz {

[[noreturn]] inline void Broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "broken: %s\n%.*s\n", what, static_cast<int>(detail.size() > 2000 ? 2000 : detail.size()),
               detail.data());
  std::abort();
}

// Whole lines, each ended by CR LF, and no other CR or LF.
inline void CheckLines(std::string_view text) {
  if (!text.empty() && !text.ends_with("\r\n")) Broken("the text does not end with a whole line", text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) Broken("a lone CR", text);
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) Broken("a lone LF", text);
  }
}

inline bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// The text after the indentation, with a property's path cut off.
inline std::string_view ValuePart(std::string_view line) {
  const std::size_t equals = line.find(" = ");
  if (equals != std::string_view::npos) return line.substr(equals + 3);
  line.remove_prefix(line.find_first_not_of(' ') == std::string_view::npos ? line.size() : line.find_first_not_of(' '));
  return line;
}

// The text form parser reads False, True and nil in any letter case as those values, where a
// binary form file may hold them as identifiers in another case; nothing else may differ.
inline bool SameUpToWordCase(std::string_view a, std::string_view b) {
  for (;;) {
    const std::size_t endA = a.find("\r\n");
    const std::size_t endB = b.find("\r\n");
    if (endA == std::string_view::npos || endB == std::string_view::npos) return a == b;
    std::string_view lineA = a.substr(0, endA);
    std::string_view lineB = b.substr(0, endB);
    if (lineA != lineB) {
      if (lineA.size() != lineB.size()) return false;
      std::string_view valueA = ValuePart(lineA), valueB = ValuePart(lineB);
      while (!valueA.empty() && valueA.back() == ')' && !valueB.empty() && valueB.back() == ')') {
        valueA.remove_suffix(1);
        valueB.remove_suffix(1);
      }
      if (!SameIgnoringCase(valueA, valueB)) return false;
      if (!SameIgnoringCase(valueA, "false") && !SameIgnoringCase(valueA, "true") && !SameIgnoringCase(valueA, "nil"))
        return false;
    }
    a.remove_prefix(endA + 2);
    b.remove_prefix(endB + 2);
  }
}

// Form text is itself a text form; read back, it gives itself (its strings are ASCII, or their
// characters would be taken in some code page).
inline void CheckReadsBackToItself(const std::string& text) {
  if (!IsAscii(text)) return;
  std::string again;
  try {
    ConvertFormFile(text, again, {});
  } catch (const EFormFileError& e) {
    Broken(e.what(), text);
  }
  if (again != text && !SameUpToWordCase(again, text)) Broken("read back, the text differs", text + "\n----\n" + again);
}

}  // namespace quarlin::fuzz
