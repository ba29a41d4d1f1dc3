// The work on one form of a run: read, converted, and its result made ready for its place.
#pragma once

#include <exception>
#include <iosfwd>
#include <memory>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_report.h"
#include "batch/console.h"
#include "batch/output_file.h"
#include "cli/arguments.h"
#include "files/file_system.h"
#include "generator/prompts.h"

namespace quarlin::cli {

// What the run gives the work on each form.
struct FormWork {
  const CommandLine& command;
  FileSystem& files;
  OutputPlace place;
  std::istream* standardInput = nullptr;  // the form of the input "-"
  // What each form's run makes: the command's settings, with the threads a large form may take
  // (those of the machine for a form alone, 1 in a batch of many, whose forms have the threads
  // already). The work completes them for each form (its file, the unit's file).
  Settings settings;
};

struct Outcome {
  ReportRecord record;  // Converted or Failed
  // At a chosen place, the result written beside its file, to be renamed over it; none when
  // the file holds the result already.
  std::unique_ptr<OutputFile> writer;
  // With --preview, the form's picture written beside its file in the same way.
  std::unique_ptr<OutputFile> previewWriter;
  // At a named place, the result, to be written there.
  ResultText text;
  // What made it fail.
  std::exception_ptr failure;
};

// Converts the form of `item`, everything but making the result its output's. The questions go
// to `prompts`; warnings and what the user should hear about the form go to `warnings` as they
// come. A form that cannot be converted, or whose output is not to be replaced, fails.
Outcome WorkOnForm(const BatchItem& item, const FormWork& work, Prompts& prompts, std::ostream& warnings);

// Makes a converted form's result its output's: renames it over its file at a chosen place,
// writes it at a named one (on `console`'s streams for standard output). A failure fails the
// form.
void CommitForm(Outcome& outcome, OutputPlace place, Console& console);

}  // namespace quarlin::cli
