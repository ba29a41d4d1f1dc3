/*
 * Takes a form file's bytes through to generated source lines, all in memory. ConvertForm decodes
 * the bytes, splits the text into lines, generates and then names the unit, letting go of each
 * stage's input once the next no longer needs it. FormTextOf and ShownFormTextOf stop at the text.
 * Both routes decode through FormTextInParts, so notices and the code page are gathered in one
 * way; the functions at the end turn notices into warning lines.
 */
#include "cli/conversion.h"

#include <algorithm>
#include <istream>
#include <utility>

#include "readers/code_pages.h"
#include "support/errors.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "readers/shown_text.h"
#include "support/line_list.h"
#include "support/parallel.h"
#include "generator/pas_file.h"
#include "generator/generator.h"

namespace quarlin::cli {

namespace {

std::string TooLarge(const std::string& what, std::size_t limit) {
  return what + " is larger than " + std::to_string(limit) + " bytes, the most a form file may have (--max-size sets it)";
}

}  // namespace

// Only the too-large error is caught and thrown anew, so that its message gives the limit and the
// option that sets it; other errors pass through unchanged.
FileBytes ReadFormFile(const std::string& path, const CommandLine& command, const FileSystem& files,
                       unsigned threads, PathFrom from) {
  try {
    return files.ReadBytes(path, command.maxSize, threads, from);
  } catch (const ETooLargeError&) {
    throw ETooLargeError(TooLarge(path, command.maxSize));
  }
}

std::string ReadFormFile(std::istream& in, const CommandLine& command) {
  std::string form;
  char chunk[1 << 16];
  while (in) {
    // Asks for at most one byte beyond what the limit still allows, so an oversized input is
    // noticed without being read to its end. With a limit of 10 and 8 bytes held, 3 are asked for:
    // two reach the limit, a third makes 11 and throws. The subtraction cannot wrap, since a
    // longer form has already thrown.
    in.read(chunk, static_cast<std::streamsize>(std::min<std::size_t>(sizeof chunk, command.maxSize - form.size() + 1)));
    // The last read usually comes up short and fails the stream, so the count it really delivered
    // decides what is appended.
    form.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (form.size() > command.maxSize) throw ETooLargeError(TooLarge("standard input", command.maxSize));
  }
  // The loop ends at the end of input and on a broken stream alike; only the latter sets bad(),
  // and its partial form must not be returned.
  if (in.bad()) throw EReadError("standard input", "reading failed");
  return form;
}

namespace {
// The parts are the form text in order, kept apart so that ConvertForm can hand them to the line
// list without joining them.
std::vector<std::string> FormTextInParts(std::string_view formFile, const CommandLine& command,
                                         std::vector<std::string>& notices, unsigned threads, PageReading& reading) {
  TextFormOptions options;
  options.codePage = command.codePage;
  options.threads = threads;
  FormFileNotes notes;
  std::vector<std::string> parts = ConvertFormFileInParts(formFile, options, &notes);
  if (const std::string told = NotesText(notes); !told.empty()) notices.push_back(told + " (--codepage names another)");
  // Moved out last, because NotesText above still reads the whole of the notes.
  reading = std::move(notes.reading);
  return parts;
}
}  // namespace

std::string FormTextOf(std::string_view formFile, const CommandLine& command, std::vector<std::string>& notices,
                       unsigned threads, PageReading* reading) {
  PageReading read;
  std::vector<std::string> parts = FormTextInParts(formFile, command, notices, threads, read);
  if (reading != nullptr) *reading = std::move(read);
  // Takes over the first part's buffer, so a form in one part is not copied. There must be at
  // least one part.
  std::string text = std::move(parts.front());
  for (std::size_t k = 1; k < parts.size(); ++k) text += parts[k];
  return text;
}

std::string ShownFormTextOf(std::string_view formFile, const CommandLine& command, std::vector<std::string>& notices) {
  PageReading reading;
  std::string text = FormTextOf(formFile, command, notices, 1, &reading);
  return ShowText(std::move(text), *reading.page);
}

Conversion ConvertForm(FileBytes&& formFile, const std::string& formPath, const std::string& outputPath,
                       const CommandLine& command, Prompts& prompts, unsigned threads) {
  // A unit's file is named as the unit: one whose name makes no unit name is refused first.
  if (command.unit && !outputPath.empty()) RequireUnitFileName(outputPath);
  std::vector<std::string> notices;
  // Settled while the size is still known, then used alike for decoding, splitting and generating.
  threads = ThreadsForForm(formFile.size(), threads);
  LineList formText;
  PageReading reading;
  std::vector<std::string> text = FormTextInParts(formFile.View(), command, notices, threads, reading);
  formFile.Release();
  formText.AssignTexts(std::move(text), threads);
  LineList output;
  Settings settings = command.options;
  settings.mode = command.unit ? Mode::Unit : Mode::Procedure;
  // A given label wins, even an empty one; then the form's file name, or "stdin" where there is no
  // path.
  settings.label = command.label ? *command.label : (formPath.empty() ? "stdin" : FileNamePart(formPath));
  settings.formFilePath = formPath;
  if (command.uses) settings.usesFile = *command.uses;
  settings.usesLimit = command.maxSize;
  // Borrowed, not shared: `command` must keep the table alive while the generator runs.
  settings.classes = command.componentClasses.get();
  settings.codePage = reading.page;
  settings.threads = threads;
  Generator generator(formText, output, prompts);
  generator.StartGeneration(settings);
  formText.Clear();  // not beside the output while that is written
  // Without a file of its own, the unit is named after the form file, or the form, made a name.
  const std::string unitName = !outputPath.empty() ? UnitNameForPath(outputPath)
                                                   : SuggestedUnitName(!formPath.empty() ? UnitNameForPath(formPath)
                                                                                         : generator.FormName());
  // Comes after generation because the last fallback is the form's own name, which the generator
  // supplies. The name is put into lines already made.
  NameUnitAs(unitName, output);
  if (command.unit && !formPath.empty())
    if (std::string told = UnitNameNotice(formPath, unitName); !told.empty()) notices.push_back(std::move(told));
  // Added behind the reading notices, which keeps the order the Conversion promises.
  notices.insert(notices.end(), generator.Notices().begin(), generator.Notices().end());
  return {std::move(output), generator.ComponentCount(), generator.SawAncestorParts(), std::move(notices), reading.page};
}

std::string NoticeWarnings(const std::vector<std::string>& notices, const std::string& formPath) {
  std::string warnings;
  for (const auto& notice : notices) warnings += "quarlin: warning: " + formPath + ": " + notice + "\n";
  return warnings;
}

std::string ConversionWarnings(const Conversion& conversion, const std::string& formPath) {
  std::string warnings;
  if (conversion.ancestorParts) warnings += "quarlin: warning: " + formPath + ": " + kAncestorPartsNotice + "\n";
  return warnings + NoticeWarnings(conversion.notices, formPath);
}

}  // namespace quarlin::cli
