#include "conversion/convert_form.h"

#include <utility>

#include "generator/generator.h"
#include "readers/form_file.h"
#include "support/parallel.h"

namespace quarlin {

namespace {

std::string Warning(const std::string& form, const std::string& text) {
  return "quarlin: warning: " + form + ": " + text + "\n";
}

// The code of `formText` into `code`, what the run tells into `conversion`.
void Generate(const FormText& formText, const Settings& settings, const FileSystem& files, Prompts& prompts,
              LineList& code, Conversion& conversion) {
  Generator generator(formText, code, prompts, files);
  conversion.kept = !generator.StartGeneration(settings);
  conversion.components = generator.ComponentCount();
  conversion.ancestorParts = generator.SawAncestorParts();
  conversion.notices.insert(conversion.notices.end(), generator.Notices().begin(), generator.Notices().end());
  const std::string form = settings.formFilePath.empty() ? std::string("standard input") : settings.formFilePath;
  if (conversion.ancestorParts) conversion.warnings += Warning(form, kAncestorPartsNotice);
  conversion.warnings += NoticeWarnings(conversion.notices, form);
}

}  // namespace

Conversion ConvertForm(FileBytes&& formFile, const Settings& settings, const FileSystem& files, Prompts& prompts) {
  Conversion conversion;
  Settings run = settings;
  run.reading.threads = ThreadsForForm(formFile.size(), settings.reading.threads);
  FormFileNotes notes;
  std::vector<std::string> text = ConvertFormFileInParts(formFile.View(), run.reading, &notes);
  formFile.Release();
  // In the command line's words, which the web page shows too.
  if (const std::string told = NotesText(notes); !told.empty()) conversion.notices.push_back(told + " (--codepage names another)");
  conversion.formText.page = notes.page;
  conversion.formText.lines.AssignTexts(std::move(text), run.reading.threads);
  if (settings.product == Product::FormText) {
    const std::string form = settings.formFilePath.empty() ? std::string("standard input") : settings.formFilePath;
    conversion.warnings = NoticeWarnings(conversion.notices, form);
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

std::string NoCompanionWarning(const std::string& form, const Message& notFound) {
  return "quarlin: warning: " + (form.empty() ? std::string() : form + ": ") + notFound.text +
         "; the unit has no uses clause\n";
}

}  // namespace quarlin
