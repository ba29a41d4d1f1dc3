// `quarlin preview FILE [-o OUT]`: a picture of one form, drawn as SVG (to standard output, or
// to OUT as convert writes its result), or painted as PNG when OUT ends in ".png": by the desktop
// app, whose painter the command line is given there, and written as any result is.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/console.h"
#include "cli/arguments.h"

namespace quarlin {
struct FormLayout;
}

namespace quarlin::cli {

// Paints a form's picture as the bytes of a PNG file; QuarlinError with the reason when it
// cannot (a form too large to draw).
using PngPainter = std::function<std::string(const FormLayout& layout)>;

// Runs the preview command `command`, read from `args` (without the program name); the exit code
// (0, or 1 with the message on `console.err`). A PNG is painted by `paintPng`; without one, the
// process is handed over to the desktop app beside the program, given `args` to run the same
// command with its painter. UsageError for a command line it cannot take.
int RunPreview(const CommandLine& command, const std::vector<std::string>& args, Console& console,
               const PngPainter& paintPng);

// Whether `path` names a PNG file (its name ends in ".png", in any letter case).
bool IsPngPath(const std::string& path);

}  // namespace quarlin::cli
