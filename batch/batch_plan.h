// From the command line to the forms a run converts: each input with its output, in a fixed
// order, and the usage errors of inputs and outputs that cannot be had.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "files/file_system.h"

namespace quarlin::cli {

struct BatchItem {
  std::string input;   // "-" for standard input (a run of one form)
  std::string output;  // "-" for standard output (a run of one form)
  std::string error;   // why the input cannot be had, when planning found it out (it then fails)
  std::string preview = {};  // with --preview, where the form's picture goes (NAME.svg); else empty
  // Found in a folder walked rather than named by the user: read only as a regular file.
  bool walked = false;
};

// Where a run's outputs go.
enum class OutputPlace {
  // The places a batch chose (beside the forms or under -d): only files quarlin wrote are
  // replaced, one that already holds the result is left alone, and each result is written
  // beside its file and renamed over it in the order of the forms.
  Chosen,
  // The one place the user named (-o, or standard output), written as output_file.h writes.
  Named,
};

struct Plan {
  std::vector<BatchItem> items;
  OutputPlace place = OutputPlace::Chosen;
  // What the user should hear of how the plan was made (a linked folder not followed).
  std::vector<std::string> notes = {};
};

// The folder part of a planned path, up to and including its last "/" (empty when it has none);
// the outputs of one folder share it.
std::string_view FolderPart(std::string_view path);

// Whether the command line asks for a batch: several inputs, a folder, -r or -d.
bool IsBatch(const CommandLine& command, const FileSystem& files = Disk());

// The inputs with their outputs, in a fixed order: given files as given, the form files of a
// folder in name order (an entry of it that cannot be read is an item that fails). UsageError
// for inputs that cannot be had, and for any file written that would replace a file read or
// written (path_checks.h): an output its own input or another's, a companion file, the report.
// What the user should hear of the walks is added to `notes`.
std::vector<BatchItem> PlanBatch(const CommandLine& command, const FileSystem& files = Disk(),
                                 std::vector<std::string>* notes = nullptr);

// The plan of any run: a batch's, or the one form to standard output or to -o (UsageError for a
// file written that would replace one read or written).
Plan PlanRun(const CommandLine& command, const FileSystem& files = Disk());

}  // namespace quarlin::cli
