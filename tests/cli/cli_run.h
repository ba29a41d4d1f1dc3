// One run of the command line, with its streams kept: in the test's own process, or, where
// QUARLIN_CLI_PROGRAM names a program (quarlin.exe), as that program run by QUARLIN_CLI_RUNNER
// (wine) when that is set too.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/quarlin_cli.h"

extern char** environ;

namespace quarlin::testing {

// The text of a small form named `name`: its caption and one button.
inline std::string ButtonForm(const std::string& name) {
  return "object " + name + ": T" + name + "\r\n  Caption = '" + name + "'\r\n  object B: TButton\r\n  end\r\nend\r\n";
}

// The program the command-line tests run instead of the one linked in, or empty.
inline std::string OtherProgram() {
  const char* program = std::getenv("QUARLIN_CLI_PROGRAM");
  return program != nullptr ? program : "";
}

// Whether the tests run quarlin.exe under Wine, where what is about POSIX alone does not hold.
inline bool UnderWine() { return !OtherProgram().empty(); }

// The program as a shell command: the one built for Linux, or quarlin.exe under Wine.
inline std::string ProgramCommand() {
  if (!UnderWine()) return QUARLIN_EXECUTABLE;
  const char* runner = std::getenv("QUARLIN_CLI_RUNNER");
  return (runner != nullptr ? std::string(runner) + " " : std::string()) + OtherProgram();
}

#define QUARLIN_SKIP_UNDER_WINE(reason) \
  if (::quarlin::testing::UnderWine()) GTEST_SKIP() << "under Wine: " << reason

namespace detail {

inline std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs `program` (through `runner` when given) with `args`, `input` on its standard input; the
// exit code, and its standard output and error in `out` and `err`.
inline int RunProgram(const std::string& runner, const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, std::string& out, std::string& err) {
  char folder[] = "/tmp/quarlin-cli-run-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return -1;
  const std::string base = folder;
  const std::string inPath = base + "/in", outPath = base + "/out", errPath = base + "/err";
  std::ofstream(inPath, std::ios::binary) << input;
  std::vector<std::string> command;
  if (!runner.empty()) command.push_back(runner);
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& part : command) argv.push_back(part.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int code = -1;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  out = Slurp(outPath);
  err = Slurp(errPath);
  for (const std::string& path : {inPath, outPath, errPath}) ::unlink(path.c_str());
  ::rmdir(folder);
  return code;
}

}  // namespace detail

struct Cli {
  std::istringstream in;
  std::ostringstream out, err;
  int code = -1;
  explicit Cli(std::vector<std::string> args, std::string input = "") : in(input) {
    if (const std::string program = OtherProgram(); !program.empty()) {
      const char* runner = std::getenv("QUARLIN_CLI_RUNNER");
      std::string stdoutText, stderrText;
      code = detail::RunProgram(runner != nullptr ? runner : "", program, args, input, stdoutText, stderrText);
      out << stdoutText;
      err << stderrText;
      return;
    }
    cli::Console console{in, out, err, nullptr};
    code = cli::RunCommandLine(args, console);
  }
};

}  // namespace quarlin::testing
