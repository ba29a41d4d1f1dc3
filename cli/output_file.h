// Writing a result to a place the user named (-o, --report).
#pragma once

#include <string>
#include <string_view>

#include "cli/quarlin_cli.h"

namespace quarlin::cli {

// Whether `path` names standard output: "-", /dev/stdout and its other names.
bool IsStandardOutput(const std::string& path);

// Writes `text` as the whole content of `path`: standard output for "-" and /dev/stdout (and
// standard error for /dev/stderr); a device or a FIFO is written to as it is, never replaced;
// anything else is replaced by a ReplacingFileWriter once all of it is written. EFCreateError,
// with the reason, for a folder, a block device or a socket; EWriteError.
void WriteOutputFile(const std::string& path, std::string_view text, Console& console);

}  // namespace quarlin::cli
