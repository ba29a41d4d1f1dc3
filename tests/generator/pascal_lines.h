// What a line of generated Pascal must be, whatever the form held.
#pragma once

#include <string>

namespace quarlin::testing {

// Whether every string and comment of `line` ends on it, so that nothing of it can run on into
// the code of the lines after it.
inline bool LeavesNothingOpen(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\'') {
      for (;;) {
        const std::size_t end = line.find('\'', i + 1);
        if (end == std::string::npos) return false;
        i = end;
        if (i + 1 < line.size() && line[i + 1] == '\'') {
          ++i;  // a doubled apostrophe stays inside the string
          continue;
        }
        break;
      }
    } else if (line[i] == '{') {
      i = line.find('}', i);
      if (i == std::string::npos) return false;
    } else if (line.compare(i, 2, "//") == 0) {
      return true;
    }
  }
  return true;
}

}  // namespace quarlin::testing
