// One run of the command line in the test's own process, with its streams kept.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/quarlin_cli.h"

namespace quarlin::testing {

// The text of a small form named `name`: its caption and one button.
inline std::string ButtonForm(const std::string& name) {
  return "object " + name + ": T" + name + "\r\n  Caption = '" + name + "'\r\n  object B: TButton\r\n  end\r\nend\r\n";
}

struct Cli {
  std::istringstream in;
  std::ostringstream out, err;
  int code = -1;
  explicit Cli(std::vector<std::string> args, std::string input = "") : in(std::move(input)) {
    cli::Console console{in, out, err, nullptr};
    code = cli::RunCommandLine(args, console);
  }
};

}  // namespace quarlin::testing
