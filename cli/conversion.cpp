#include "cli/conversion.h"

#include "forms/file_access.h"
#include "forms/line_list.h"
#include "forms/pas_file.h"
#include "generator/generator.h"

namespace quarlin::cli {

std::string FormTextOf(std::string_view formFile, const CommandLine&) {
  // Form text as it stands, with its lines ended by CR LF.
  std::string text;
  text.reserve(formFile.size() + formFile.size() / 16);
  for (const auto& line : SplitLines(formFile)) {
    text += line;
    text += "\r\n";
  }
  return text;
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
  generator.State().UnitMode = command.unit;
  generator.StartGeneration();
  NameUnit(!outputPath.empty() ? outputPath : !formPath.empty() ? formPath : generator.State().FormName + ".pas",
           output);
  return {JoinLines(output), generator.ComponentCount()};
}

}  // namespace quarlin::cli
