// Program start: the command line when arguments are given.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/quarlin_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::ifstream terminal("/dev/tty");
  quarlin::cli::Console console{std::cin, std::cout, std::cerr, terminal ? &terminal : nullptr,
                                static_cast<bool>(::isatty(STDERR_FILENO))};
  return quarlin::cli::RunCommandLine(args, console);
}
