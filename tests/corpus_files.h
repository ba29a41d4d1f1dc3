// The form files of the shared corpus (QUARLIN_CORPUS): their names (.dfm and .lfm in any
// letter case) in name order, none where the corpus is missing, and their paths.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/letter_case.h"

namespace quarlin::testing {

inline std::vector<std::string> CorpusFormNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(QUARLIN_CORPUS, error)) {
    const std::string extension = entry.path().extension().string();
    if (SameText(extension, ".dfm") || SameText(extension, ".lfm")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string CorpusPath(const std::string& name) { return std::string(QUARLIN_CORPUS) + "/" + name; }

}  // namespace quarlin::testing
