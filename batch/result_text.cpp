/*
 * Measures, writes and compares a result without joining its lines; Same relies on Size and
 * WriteTo agreeing to the byte.
 */
#include "batch/output_file.h"

#include "generator/pas_file.h"

namespace quarlin::cli {

std::size_t ResultText::Size() const {
  return isLines_ ? lines_.CharacterCount() + 2 * static_cast<std::size_t>(lines_.Count()) : text_.size();
}

void ResultText::WriteTo(const std::function<void(std::string_view)>& write) const {
  if (isLines_) WriteLines(lines_, write);
  else write(text_);
}

bool ResultText::Same(std::string_view content) const {
  // With equal sizes, the pieces cannot take more from `content` than it holds, which
  // remove_prefix requires.
  if (content.size() != Size()) return false;
  bool same = true;
  WriteTo([&](std::string_view piece) {
    same = same && content.substr(0, piece.size()) == piece;
    content.remove_prefix(piece.size());
  });
  return same;
}

}  // namespace quarlin::cli
