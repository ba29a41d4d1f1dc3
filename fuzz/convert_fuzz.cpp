// Fuzzes the whole conversion: any form file through the converter into the generator, with
// every option chosen by the input's first two bytes (the second's top bit: compilable code)
// and the questions answered by the second's bits.
// The generated lines must never leave a string or comment open at their end, as any compiler
// reads comments, Free Pascal's nesting ones among them (nothing of a value can become code),
// and their amount stays in proportion to the input.
#include <cstdint>
#include <string>
#include <utility>

#include "support/errors.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "support/line_list.h"
#include "generator/generator.h"
#include "fuzz_checks.h"
#include "generator/pascal_lines.h"
#include "support/elastra.h"

namespace {

class BitPrompts final : public quarlin::Prompts {
 public:
  explicit BitPrompts(std::uint8_t bits) : bits_(bits) {}
  quarlin::Answer Ask(const quarlin::Message&) override {
    const bool yes = (bits_ >> (asked_++ % 8)) & 1;
    return yes ? quarlin::Answer::Ok : quarlin::Answer::Cancel;
  }
  std::string ChooseCompanionFile() override { return {}; }

 private:
  std::uint8_t bits_;
  unsigned asked_ = 0;
};

quarlin::Inclusion InclusionOf(unsigned value) {
  return value % 3 == 0 ? quarlin::Inclusion::Include : value % 3 == 1 ? quarlin::Inclusion::Omit : quarlin::Inclusion::Ask;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t choice = data[0];
  const std::uint8_t answers = data[1];
  const std::string_view form(reinterpret_cast<const char*>(data + 2), size - 2);

  quarlin::Settings options;
  options.strings = InclusionOf(choice & 3);
  options.binary = InclusionOf((choice >> 2) & 3);
  options.events = choice & 0x10 ? quarlin::Events::Comment : quarlin::Events::Assign;
  options.textHeight = choice & 0x20 ? quarlin::TextHeight::Comment : quarlin::TextHeight::Omit;
  options.showModal = choice & 0x40;
  options.freeForm = choice & 0x80;
  options.compilable = answers & 0x80;

  std::string text;
  try {
    text = quarlin::ConvertFormFile(form);
  } catch (const quarlin::EFormFileError&) {
    return 0;
  }
  const std::size_t textSize = text.size();
  quarlin::FormText formText;
  formText.lines.AssignText(std::move(text));
  quarlin::LineList output;
  BitPrompts prompts(answers);
  options.label = "FUZZ.DFM";
  options.mode = answers & 1 ? quarlin::Mode::Unit : quarlin::Mode::Procedure;
  quarlin::Generator generator(formText, output, prompts);
  try {
    generator.StartGeneration(options);
  } catch (const quarlin::QuarlinError&) {
    return 0;
  } catch (const quarlin::EElastraException&) {
    return 0;
  }
  std::size_t bytes = 0;
  output.ForEach([&](std::string_view line) {
    bytes += line.size() + 2;
    if (!quarlin::testing::LeavesNothingOpen(line)) quarlin::fuzz::Broken("a generated line leaves a string or comment open", line);
  });
  // Every form text line gives a few lines at most, besides the fixed declarations of THex and
  // HexToStream.
  if (bytes > 16 * textSize + 8192) quarlin::fuzz::Broken("the generated code outgrows its form", form);
  return 0;
}
