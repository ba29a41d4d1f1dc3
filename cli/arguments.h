// The command line's arguments, read into the one value a run takes (batch/command_line.h).
#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"

namespace quarlin::cli {

// Reads `args` (without the program name). UsageError for anything it cannot take.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Reads the table --classes names into `command.settings.classes`; QuarlinError for a table it
// cannot read or a line it cannot take.
void LoadComponentClasses(CommandLine& command);

}  // namespace quarlin::cli
