// Fuzzes the conversion of form files of every kind, above all binary ones.
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    quarlin::ConvertFormFile(bytes, text, {});
  } catch (const quarlin::EFormFileError&) {
    quarlin::fuzz::CheckLines(text);
    return 0;
  }
  quarlin::fuzz::CheckLines(text);
  if (text.empty()) quarlin::fuzz::Broken("a converted form without lines");
  quarlin::fuzz::CheckReadsBackToItself(text);
  return 0;
}
