// Generated code in a small program of its own, compiled with Free Pascal against a unit of ours
// that declares just what the code uses (no LCL, no display needed), and run.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "roundtrip/process.h"
#include "temp_folder.h"

namespace quarlin::testing {

struct StubRun {
  bool compiled = false;
  std::string compilerOutput;  // when it did not compile
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Writes the unit `unitName`.pas and the program `programName`.pas into `folder` (made when
// missing), compiles the program with `fpc` in `mode` ("objfpc", "delphi", ...) and runs it.
inline StubRun CompileAndRun(const std::string& fpc, const std::string& folder, const std::string& mode,
                             const std::string& unitName, const std::string& unitSource,
                             const std::string& programName, const std::string& program) {
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
  };
  write(unitName + ".pas", unitSource);
  write(programName + ".pas", program);
  StubRun result;
  const auto compiled = roundtrip::RunProcess(fpc, {"-M" + mode, "-FU" + folder, "-FE" + folder, programName + ".pas"},
                                              folder, folder + "/compile.out", folder + "/compile.err", 120);
  result.compiled = compiled.exitCode == 0;
  if (!result.compiled) {
    result.compilerOutput = ReadFile(folder + "/compile.out");
    return result;
  }
  const auto ran = roundtrip::RunProcess(folder + "/" + programName, {}, folder, folder + "/run.out",
                                         folder + "/run.err", 60);
  result.exitCode = ran.exitCode;
  result.out = ReadFile(folder + "/run.out");
  result.err = ReadFile(folder + "/run.err");
  return result;
}

}  // namespace quarlin::testing
