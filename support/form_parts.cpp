#include "support/form_parts.h"

namespace quarlin {

std::size_t HeaderWordLength(std::string_view line, std::size_t at) {
  auto is = [&](const char* word, std::size_t length) {
    if (line.size() <= at + length || line[at + length] != ' ') return false;
    for (std::size_t i = 0; i < length; ++i)
      if ((line[at + i] | 0x20) != word[i]) return false;
    return true;
  };
  if (is("object", 6)) return 6;
  if (is("inherited", 9)) return 9;
  if (is("inline", 6)) return 6;
  return 0;
}

bool BeginsChildOfForm(std::string_view line) {
  return line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ' && HeaderWordLength(line, 2) > 0 &&
         line.find('=') == std::string_view::npos;
}

}  // namespace quarlin
