#include "cli/own_outputs.h"

#include "generator/generator.h"
#include "preview/form_svg.h"

namespace quarlin::cli {

namespace {

// Takes the next line of `text` (ended by CR LF, CR or LF) into `line`; false at the end.
bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t end = text.find_first_of("\r\n");
  line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return true;
}

}  // namespace

bool IsQuarlinOutput(std::string_view head, bool formText) {
  std::string_view line;
  if (!NextLine(head, line)) return false;
  if (formText) {
    for (const std::string_view word : {"object ", "inherited ", "inline "})
      if (line.substr(0, word.size()) == word) return true;
    return false;
  }
  if (IsHeaderCommentLine(line)) return true;
  // A unit: "unit NAME;", its interface, and the header after "implementation" and one empty line.
  if (line.substr(0, 5) != "unit " || line.back() != ';') return false;
  while (NextLine(head, line))
    if (line == "implementation") return NextLine(head, line) && line.empty() && NextLine(head, line) && IsHeaderCommentLine(line);
  return false;
}

bool IsQuarlinPreview(std::string_view head) {
  std::string_view line;
  return NextLine(head, line) && line.substr(0, 5) == "<?xml" && NextLine(head, line) &&
         line.substr(0, kPreviewSvgMark.size()) == kPreviewSvgMark;
}

}  // namespace quarlin::cli
