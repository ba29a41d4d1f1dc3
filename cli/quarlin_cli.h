// The command line: `quarlin convert` and its friends, on the same core as the desktop app.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarlin::cli {

// Where the command line reads and writes; the tests give it string streams.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Answers to questions when the form text itself comes from `in`; nullptr for none.
  std::istream* terminal = nullptr;
};

// A command line that cannot be carried out as given; exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs one command; `args` without the program name. Returns the exit code: 0 done, 1 failed,
// 2 usage error.
int RunCommandLine(const std::vector<std::string>& args, Console& console);

std::string HelpText();
std::string VersionText();

}  // namespace quarlin::cli
