// The desktop app is a program of its own, quarlin-app, beside the command line's: the command
// line starts it where the user asks for the window, and loads no Qt itself.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quarlin::cli {

inline constexpr char kDesktopAppName[] = "quarlin-app";

// True when `args` (without the program name) ask for the desktop app: none, or the desktop
// entry's "--open FILE".
bool WantsDesktopApp(const std::vector<std::string>& args);

// Replaces this process with the desktop app found beside the running program's executable
// (never one found through PATH or any other setting), with `argv`'s arguments passed on.
// Returns only when it cannot be started: then `err` has been told why and the exit code is 2.
int StartDesktopApp(char** argv, std::ostream& err);

// Replaces this process with the desktop app beside the running program's executable, asked to
// run the preview command `args` ("preview FILE -o OUT.png ...") with its painter
// ("quarlin-app --preview FILE -o OUT.png ..."), whose exit code is then the run's. Returns only
// when it cannot be started: then `err` has been told why and the exit code is 1.
int StartPreviewPainter(const std::vector<std::string>& args, std::ostream& err);

}  // namespace quarlin::cli
