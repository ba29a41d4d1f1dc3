// One form file through the core: its form text, and the source generated from it.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "files/file_system.h"
#include "generator/prompts.h"
#include "readers/page_reading.h"
#include "support/line_list.h"

namespace quarlin::cli {

// The form file at `path`, or standard input for `in`; ETooLargeError beyond --max-size.
// A form file of ParallelThreshold() bytes or more is read on up to `threads` threads. `from`
// tells whether the user named it, or the run found it (a folder walked).
FileBytes ReadFormFile(const std::string& path, const CommandLine& command, const FileSystem& files = Disk(),
                       unsigned threads = 1, PathFrom from = PathFrom::User);
std::string ReadFormFile(std::istream& in, const CommandLine& command);

// The form text of a form file, every line ended by CR LF. What the user should hear about how
// it was read (a text form that is not UTF-8) is added to `notices`, and how it was read (the
// page of its 8-bit strings) to `reading`, where given.
std::string FormTextOf(std::string_view formFile, const CommandLine& command, std::vector<std::string>& notices,
                       unsigned threads = 1, PageReading* reading = nullptr);

// The form text as the user is shown it, its 8-bit strings' characters in UTF-8 (shown_text.h):
// what the picture of the form is drawn from.
std::string ShownFormTextOf(std::string_view formFile, const CommandLine& command, std::vector<std::string>& notices);

struct Conversion {
  LineList lines;  // the generated lines, each to be followed by CR LF
  int components = 0;
  bool ancestorParts = false;  // the form has inherited or inline objects
  // How the form was read, then what the generated code leaves out or needs.
  std::vector<std::string> notices;
  // The code page the form's 8-bit strings were read in, in which the code holds them too.
  const CodePage* page = nullptr;
};

// The warning lines of `notices` about the form file at `formPath`.
std::string NoticeWarnings(const std::vector<std::string>& notices, const std::string& formPath);

// The warnings about a conversion of the form file at `formPath`, each a line.
std::string ConversionWarnings(const Conversion& conversion, const std::string& formPath);

// Generates the source for the form file `formFile` read from `formPath` (empty for standard
// input). In unit mode the unit is named after `outputPath`, which must make a unit name
// (EUnitNameError before anything is read, unit_names.h), or when the output has no file after
// the form file, or after the form when neither has one, each made a unit name. The form file's
// bytes are let go as soon as its form text is made, and the form text once the lines are
// generated.
Conversion ConvertForm(FileBytes&& formFile, const std::string& formPath, const std::string& outputPath,
                       const CommandLine& command, Prompts& prompts, unsigned threads = 1);
inline Conversion ConvertForm(std::string&& formFile, const std::string& formPath, const std::string& outputPath,
                              const CommandLine& command, Prompts& prompts, unsigned threads = 1) {
  return ConvertForm(FileBytes(std::move(formFile)), formPath, outputPath, command, prompts, threads);
}

}  // namespace quarlin::cli
