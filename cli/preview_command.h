// `quarlin preview FILE [-o OUT]`: a picture of one form, drawn as SVG (to standard output, or
// to OUT as convert writes its result), or painted as PNG by the desktop app when OUT ends in
// ".png".
#pragma once

#include "cli/arguments.h"
#include "cli/quarlin_cli.h"

namespace quarlin::cli {

// Runs the preview command; the exit code (0, or 1 with the message on `console.err`).
// UsageError for a command line it cannot take.
int RunPreview(const CommandLine& command, Console& console);

// Whether `path` names a PNG file (its name ends in ".png", in any letter case).
bool IsPngPath(const std::string& path);

}  // namespace quarlin::cli
