// Fuzzes the text form parser: what it reads converts the same through a binary form file.
// An input that begins with byte 1 is read in windows-1252, one that begins with byte 2 in the
// double-byte windows-936, the others with no code page named. The binary form file is read
// back in the page the text was read in.
#include <cstdint>
#include <stdexcept>

#include "binary_form_writer.h"
#include "readers/code_pages.h"
#include "readers/page_reading.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quarlin::TextFormOptions options;
  if (!bytes.empty() && (bytes[0] == '\x01' || bytes[0] == '\x02')) {
    options.codePage = quarlin::FindCodePage(bytes[0] == '\x01' ? "windows-1252" : "windows-936");
    bytes.remove_prefix(1);
  }
  std::string text;
  quarlin::FormTextWriter writer(text);
  try {
    quarlin::ParseTextForm(bytes, writer, options);
  } catch (const quarlin::EFormFileError&) {
    return 0;
  }
  quarlin::fuzz::CheckLines(text);

  quarlin::testing::BinaryFormWriter binary;
  try {
    quarlin::ParseTextForm(bytes, binary, options);
  } catch (const std::length_error&) {
    return 0;  // a name longer than a binary form file can hold
  }
  std::string again;
  try {
    quarlin::ConvertFormFile(binary.FormFile(), again, {quarlin::ChooseTextReading(bytes, options.codePage).page});
  } catch (const quarlin::EFormFileError& e) {
    quarlin::fuzz::Broken(e.what(), text);
  }
  if (again != text) quarlin::fuzz::Broken("through a binary form file, the text differs", text + "\n----\n" + again);
  quarlin::fuzz::CheckReadsBackToItself(text);
  return 0;
}
