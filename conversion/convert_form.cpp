#include "conversion/convert_form.h"

#include <utility>

#include "generator/generator.h"
#include "generator/unit_names.h"
#include "readers/form_file.h"
#include "support/parallel.h"

namespace quarlin {

namespace {

std::string Warning(const std::string& form, const std::string& text) {
  return "quarlin: warning: " + (form.empty() ? std::string() : form + ": ") + text + "\n";
}

// The code of `formText` into `code`, what the run tells into `conversion`.
void Generate(const FormText& formText, const Settings& settings, const FileSystem& files, Prompts& prompts,
              LineList& code, Conversion& conversion) {
  Generator generator(formText, code, prompts, files);
  conversion.kept = !generator.StartGeneration(settings);
  conversion.components = generator.ComponentCount();
  conversion.ancestorParts = generator.SawAncestorParts();
  // Where the form file's name makes no unit name, the name the unit got instead.
  if (!conversion.kept && settings.mode == Mode::Unit && settings.namedUnit && !settings.formFilePath.empty())
    if (std::string told = UnitNameNotice(settings.formFilePath, UnitNameOf(settings, generator.FormName()));
        !told.empty())
      conversion.notices.push_back(std::move(told));
  conversion.notices.insert(conversion.notices.end(), generator.Notices().begin(), generator.Notices().end());
  conversion.warnings =
      ConversionWarnings(conversion, settings.formFilePath.empty() ? std::string("standard input") : settings.formFilePath);
}

}  // namespace

Conversion ConvertForm(FileBytes&& formFile, const Settings& settings, const FileSystem& files, Prompts& prompts) {
  // A unit's file is named as the unit: one whose name makes no unit name is refused first.
  if (settings.product != Product::FormText && settings.mode == Mode::Unit && settings.namedUnit &&
      !settings.unitFile.empty())
    RequireUnitFileName(settings.unitFile);
  Conversion conversion;
  Settings run = settings;
  run.reading.threads = ThreadsForForm(formFile.size(), settings.reading.threads);
  FormFileNotes notes;
  std::vector<std::string> text = ConvertFormFileInParts(formFile.View(), run.reading, &notes);
  formFile.Release();
  // In the command line's words, which the web page puts in its own.
  if (const std::string told = NotesText(notes); !told.empty()) conversion.notices.push_back(told + " (--codepage names another)");
  if (notes.reading.page != nullptr) conversion.formText.page = notes.reading.page;
  conversion.formText.lines.AssignTexts(std::move(text), run.reading.threads);
  if (settings.product == Product::FormText) {
    conversion.warnings = NoticeWarnings(
        conversion.notices, settings.formFilePath.empty() ? std::string("standard input") : settings.formFilePath);
    return conversion;
  }
  Generate(conversion.formText, run, files, prompts, conversion.code, conversion);
  // Not beside the code while that is written.
  if (settings.product == Product::Code) conversion.formText.lines.Clear();
  return conversion;
}

Conversion ConvertForm(const FormText& formText, const Settings& settings, const FileSystem& files,
                       Prompts& prompts, LineList& code) {
  Conversion conversion;
  Generate(formText, settings, files, prompts, code, conversion);
  return conversion;
}

std::string NoticeWarnings(const std::vector<std::string>& notices, const std::string& form) {
  std::string warnings;
  for (const auto& notice : notices) warnings += Warning(form, notice);
  return warnings;
}

std::string ConversionWarnings(const Conversion& conversion, const std::string& form) {
  return (conversion.ancestorParts ? Warning(form, kAncestorPartsNotice) : std::string()) +
         NoticeWarnings(conversion.notices, form);
}

std::string NoCompanionWarning(const std::string& form, const Message& notFound) {
  return Warning(form, notFound.text + "; the unit has no uses clause");
}

}  // namespace quarlin
