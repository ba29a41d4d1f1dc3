// Many form files at once: folders walked, outputs placed, work spread over threads, progress
// shown, a summary and a machine-readable report at the end.
#pragma once

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/quarlin_cli.h"

namespace quarlin::cli {

struct BatchItem {
  std::string input;
  std::string output;
  std::string error;  // why the input cannot be had, when planning found it out (it then fails)
};

// Whether the command line asks for a batch: several inputs, a folder, -r or -d.
bool IsBatch(const CommandLine& command);

// The inputs with their outputs, in a fixed order: given files as given, the form files of a
// folder in name order (an entry of it that cannot be read is an item that fails). UsageError
// for inputs that cannot be had, and for any file written that would replace a file read or
// written (path_checks.h): an output its own input or another's, a companion file, the report.
std::vector<BatchItem> PlanBatch(const CommandLine& command);

// Converts every item; returns the exit code (1 when anything failed).
int RunBatch(const CommandLine& command, Console& console);

// One line of the report.
struct ReportRecord {
  std::string path;
  std::string output;
  std::string status;  // converted, failed or skipped
  std::string message;
  int components = 0;
  std::size_t bytesIn = 0;
  std::size_t bytesOut = 0;
  double milliseconds = 0;
};

// The report as JSON: an array of one object per input.
std::string ReportJson(const std::vector<ReportRecord>& records);

}  // namespace quarlin::cli
