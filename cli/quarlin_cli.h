// The command line: `quarlin convert` and `quarlin text`, on the same core as the desktop app.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/console.h"

namespace quarlin {
struct FormLayout;
}

namespace quarlin::cli {

// Runs one command; `args` without the program name. Returns the exit code: 0 done, 1 failed,
// 2 usage error. `paintPng` paints the PNG of `preview` (the desktop app's painter); without it,
// a PNG is handed over to the desktop app (preview_command.h).
int RunCommandLine(const std::vector<std::string>& args, Console& console,
                   const std::function<std::string(const FormLayout&)>& paintPng = {});

std::string HelpText();
std::string VersionText();

}  // namespace quarlin::cli
