// Running a program with its output in files, ended when it outlives its time.
#pragma once

#include <string>
#include <vector>

namespace quarlin::roundtrip {

struct ProcessResult {
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
  bool timedOut = false;
};

// Runs `program` (a path) with `arguments` in the folder `workDir`, its standard output and
// standard error into the files `outFile` and `errFile`, in a process group of its own, which is
// killed after `timeoutSeconds`. Safe to call from several threads at once.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workDir, const std::string& outFile, const std::string& errFile,
                         int timeoutSeconds);

// The full path of `name` found on PATH (or `name` itself when it holds a "/"), empty when none.
std::string FindProgram(const std::string& name);

}  // namespace quarlin::roundtrip
