// The command line's program: quarlin ARGS runs a command; without arguments, or with the
// desktop entry's --open FILE, it hands over to the desktop app beside it.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/desktop_app.h"
#include "cli/interrupts.h"
#include "cli/quarlin_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Before the stops are taken by a thread of this process: the app takes them itself.
  if (quarlin::cli::WantsDesktopApp(args)) return quarlin::cli::StartDesktopApp(argv, std::cerr);
  quarlin::cli::HandleInterrupts();
  std::ifstream terminal("/dev/tty");
  quarlin::cli::Console console{std::cin, std::cout, std::cerr, terminal ? &terminal : nullptr,
                                static_cast<bool>(::isatty(STDERR_FILENO))};
  return quarlin::cli::RunCommandLine(args, console);
}
