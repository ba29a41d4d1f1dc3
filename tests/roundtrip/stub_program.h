// Generated code in a small program of its own, compiled with Free Pascal against a unit of ours
// that declares just what the code uses (no LCL, no display needed), and run.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "roundtrip/process.h"
#include "temp_folder.h"

namespace quarlin::testing {

// A unit `name` that declares what generated code uses of a form and its controls: TComponent
// with its Name, TControl with `controlMembers` (Parent at least), TForm made by CreateNew and
// shown by ShowModal, the control classes `controlClasses` (each a TControl), and Application.
// `implementation` follows in its part (a uses clause, the bodies of TControl's methods).
inline std::string StubFormsUnit(const std::string& name, const std::string& controlMembers,
                                 const std::vector<std::string>& controlClasses, const std::string& implementation) {
  std::string unit = "unit " + name + ";\n{$mode objfpc}{$H+}\ninterface\ntype\n";
  unit += "  TComponent = class\n    Name: string;\n    constructor Create(AOwner: TComponent);\n  end;\n";
  unit += "  TControl = class(TComponent)\n" + controlMembers + "  end;\n";
  unit += "  TForm = class(TControl)\n    constructor CreateNew(AOwner: TComponent);\n    procedure ShowModal;\n  end;\n";
  for (const auto& control : controlClasses) unit += "  " + control + " = class(TControl)\n  end;\n";
  unit += "var\n  Application: TComponent;\nimplementation\n" + implementation;
  unit += "constructor TComponent.Create(AOwner: TComponent);\nbegin\nend;\n";
  unit += "constructor TForm.CreateNew(AOwner: TComponent);\nbegin\nend;\n";
  unit += "procedure TForm.ShowModal;\nbegin\nend;\nend.\n";
  return unit;
}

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
