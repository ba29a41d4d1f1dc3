// A run of the command line's forms: many at once (folders walked, outputs placed, work spread
// over threads, progress shown, a summary and a machine-readable report at the end), or one to
// standard output or to -o, as a batch of one.
#pragma once

#include "cli/arguments.h"
#include "cli/batch_plan.h"
#include "cli/batch_report.h"
#include "cli/quarlin_cli.h"

namespace quarlin::cli {

// Converts the forms the command line names; returns the exit code. A batch returns 1 when
// anything failed; the run of one form throws what made it fail, after writing the report.
int RunForms(const CommandLine& command, Console& console);

}  // namespace quarlin::cli
