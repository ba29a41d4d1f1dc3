// Fuzzes the scan of a Pascal file for its uses clause: any text, and the only failure is the
// list's index error of a clause that never ends.
#include <cstdint>
#include <string_view>

#include "support/errors.h"
#include "files/file_access.h"
#include "support/line_list.h"
#include "generator/uses_import.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarlin::LineList source;
  source.Assign(quarlin::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size)));
  quarlin::LineList output;
  try {
    quarlin::CopyUsesClause(source, [&](std::string_view line) { output.Add(line); });
  } catch (const quarlin::EListError&) {
  }
  if (output.Count() > source.Count()) quarlin::fuzz::Broken("more lines copied than there are");
  for (int i = 0; i < output.Count(); ++i)
    if (output.Get(i).find(';') != std::string::npos && i + 1 < output.Count()) quarlin::fuzz::Broken("copied past the ';'");
  return 0;
}
