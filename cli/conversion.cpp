#include "cli/conversion.h"

#include <algorithm>
#include <istream>

#include "forms/code_pages.h"
#include "forms/errors.h"
#include "forms/file_access.h"
#include "forms/form_file.h"
#include "forms/line_list.h"
#include "forms/pas_file.h"
#include "generator/generator.h"

namespace quarlin::cli {

namespace {

std::string TooLarge(const std::string& what, std::size_t limit) {
  return what + " is larger than " + std::to_string(limit) + " bytes, the most a form file may have (--max-size sets it)";
}

}  // namespace

std::string ReadFormFile(const std::string& path, const CommandLine& command) {
  try {
    return ReadWholeFile(path, command.maxSize);
  } catch (const ETooLargeError&) {
    throw ETooLargeError(TooLarge(path, command.maxSize));
  }
}

std::string ReadFormFile(std::istream& in, const CommandLine& command) {
  std::string form;
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, static_cast<std::streamsize>(std::min<std::size_t>(sizeof chunk, command.maxSize - form.size() + 1)));
    form.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (form.size() > command.maxSize) throw ETooLargeError(TooLarge("standard input", command.maxSize));
  }
  if (in.bad()) throw EReadError("standard input", "reading failed");
  return form;
}

std::string FormTextOf(std::string_view formFile, const CommandLine& command) {
  TextFormOptions options;
  if (command.codepage) options.codePage = FindCodePage(*command.codepage);
  return ConvertFormFile(formFile, options);
}

Conversion ConvertForm(std::string_view formFile, const std::string& formPath, const std::string& outputPath,
                       const CommandLine& command, Prompts& prompts) {
  LineList formText;
  formText.Assign(SplitLines(FormTextOf(formFile, command)));
  LineList output;
  Generator generator(formText, output, command.options, prompts);
  generator.SetFormFileLabel(command.label ? *command.label : (formPath.empty() ? "stdin" : FileNamePart(formPath)));
  generator.SetFormFilePath(formPath);
  if (command.uses) generator.SetUsesFile(*command.uses);
  generator.SetComponentClasses(command.componentClasses.get());
  generator.State().UnitMode = command.unit;
  generator.StartGeneration();
  NameUnit(!outputPath.empty() ? outputPath : !formPath.empty() ? formPath : generator.State().FormName + ".pas",
           output);
  return {JoinLines(output), generator.ComponentCount(), generator.SawAncestorParts(), generator.Notices()};
}

std::string ConversionWarnings(const Conversion& conversion, const std::string& formPath) {
  std::string warnings;
  if (conversion.ancestorParts) warnings += "quarlin: warning: " + formPath + ": " + kAncestorPartsNotice + "\n";
  for (const auto& notice : conversion.notices) warnings += "quarlin: warning: " + formPath + ": " + notice + "\n";
  return warnings;
}

}  // namespace quarlin::cli
