// A run of the command line's forms, over the plan of them (batch/batch_plan.h): many at once
// (folders walked, outputs placed, work spread over threads, progress shown, a summary and a
// machine-readable report at the end), or one to standard output or to -o, as a batch of one.
#pragma once

#include "batch/command_line.h"
#include "batch/console.h"
#include "files/file_system.h"

namespace quarlin::cli {

// Converts the forms the command line names, reaching their files through `files`; returns the
// exit code. A batch returns 1 when anything failed; the run of one form throws what made it
// fail, after writing the report.
int RunForms(const CommandLine& command, Console& console, FileSystem& files = Disk());

}  // namespace quarlin::cli
