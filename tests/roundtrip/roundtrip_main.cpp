// The round trip: for each form file, the generated procedure is compiled with Free Pascal
// against the LCL and run, and the form it builds is compared with the original form file as the
// LCL's own reader loads it. Prints one verdict line per form, then a summary that closes with
// "N passed, N failed" (passed: the same form).
//
//   quarlin_roundtrip --quarlin QUARLIN --peer roundtrip_peer.pas --work DIR
//                     [--jobs N] [--expected FILE | --all-same] [--write-expected FILE]
//                     [--skip-missing] FORM-OR-FOLDER...
//
// --expected: fails when a form's verdict falls below the one recorded for it; --all-same: fails
// unless every form comes out the same. --skip-missing: a folder that is not there makes it skip
// (exit code 77) instead of failing. Run it with an X display (xvfb-run): the LCL's gtk2
// widgetset needs one to create forms.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "roundtrip/lcl_text.h"
#include "roundtrip/process.h"
#include "roundtrip/verdicts.h"

namespace fs = std::filesystem;
using namespace quarlin::roundtrip;

namespace {

constexpr int kSkipped = 77;
constexpr int kCompileSeconds = 300;
constexpr int kRunSeconds = 60;

// The LCL units the generated code may need; each unit of the LCL (and the FCL's DB) that holds
// component classes a form may use. Classes of other libraries fail to compile, and are counted.
const char* const kUses =
    "  Interfaces, Classes, SysUtils, Types, LCLType, LCLIntf, Graphics, Controls, Forms,\n"
    "  Dialogs, ExtDlgs, StdCtrls, ExtCtrls, ComCtrls, Buttons, Menus, Grids, Spin, CheckLst,\n"
    "  MaskEdit, ActnList, StdActns, Calendar, EditBtn, ButtonPanel, ColorBox, ValEdit,\n"
    "  FileCtrl, ShellCtrls, ComboEx, Arrow, ImgList, PairSplitter, PopupNotifier, ToolWin,\n"
    "  IniPropStorage, XMLPropStorage, DB, DBCtrls, DBGrids, DBActns, roundtrip_peer;\n";

struct Options {
  std::string quarlin;
  std::string peer;
  fs::path work;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  std::string expected;
  std::string writeExpected;
  bool allSame = false;
  bool skipMissing = false;
  std::vector<std::string> inputs;
};

struct Toolchain {
  std::string fpc;
  std::vector<std::string> unitPaths;  // -Fu folders of the LCL
  fs::path peerUnits;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string FirstLine(const std::string& text) {
  for (const auto& line : Lines(text))
    if (line.find_first_not_of(" \t") != std::string::npos) return line;
  return {};
}

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "quarlin_roundtrip: " << message << "\n";
  std::exit(1);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("option " + arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--quarlin") options.quarlin = value();
    else if (arg == "--peer") options.peer = value();
    else if (arg == "--work") options.work = value();
    else if (arg == "--jobs") options.jobs = static_cast<unsigned>(std::max(1, std::atoi(value().c_str())));
    else if (arg == "--expected") options.expected = value();
    else if (arg == "--write-expected") options.writeExpected = value();
    else if (arg == "--all-same") options.allSame = true;
    else if (arg == "--skip-missing") options.skipMissing = true;
    else if (arg.rfind("--", 0) == 0) Fail("unknown option " + arg);
    else options.inputs.push_back(arg);
  }
  if (options.quarlin.empty() || options.peer.empty() || options.work.empty() || options.inputs.empty())
    Fail("usage: quarlin_roundtrip --quarlin QUARLIN --peer PEER.pas --work DIR [options] FORM-OR-FOLDER...");
  // The programs run in folders of their own.
  options.quarlin = fs::absolute(options.quarlin).string();
  options.peer = fs::absolute(options.peer).string();
  options.work = fs::absolute(options.work);
  return options;
}

// The form files of the inputs: files as given, the .dfm and .lfm files of folders (any case),
// sorted by name.
std::vector<fs::path> FormFiles(const Options& options) {
  std::vector<fs::path> forms;
  for (const auto& input : options.inputs) {
    if (!fs::exists(input)) {
      if (options.skipMissing) {
        std::cout << "skipped: " << input << " is not there\n";
        std::exit(kSkipped);
      }
      Fail(input + " is not there");
    }
    if (!fs::is_directory(input)) {
      forms.push_back(fs::absolute(input));
      continue;
    }
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(input)) {
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      if (entry.is_regular_file() && (extension == ".dfm" || extension == ".lfm"))
        found.push_back(fs::absolute(entry.path()));
    }
    std::sort(found.begin(), found.end());
    forms.insert(forms.end(), found.begin(), found.end());
  }
  // Each form's files go into a folder named after it, and its verdict is recorded by its name.
  std::set<fs::path> names;
  for (const auto& form : forms)
    if (!names.insert(form.filename()).second) Fail("two form files named " + form.filename().string());
  return forms;
}

// Free Pascal, and the newest LCL installed beside it with its gtk2 widgetset.
Toolchain FindToolchain(const Options& options) {
  Toolchain tools;
  tools.fpc = FindProgram("fpc");
  if (tools.fpc.empty()) Fail("Free Pascal (fpc) is not installed: run scripts/install-deps");
  const fs::path work = options.work / "toolchain";
  fs::create_directories(work);
  RunProcess(tools.fpc, {"-iTP"}, "", (work / "cpu").string(), (work / "cpu.err").string(), 60);
  RunProcess(tools.fpc, {"-iTO"}, "", (work / "os").string(), (work / "os.err").string(), 60);
  const std::string target = FirstLine(ReadFile(work / "cpu")) + "-" + FirstLine(ReadFile(work / "os"));

  std::vector<fs::path> lazarus;
  if (fs::is_directory("/usr/lib/lazarus"))
    for (const auto& entry : fs::directory_iterator("/usr/lib/lazarus"))
      if (fs::is_directory(entry.path() / "lcl" / "units" / target / "gtk2") && !fs::is_symlink(entry.path()))
        lazarus.push_back(entry.path());
  if (lazarus.empty()) Fail("the LCL with its gtk2 widgetset (lcl-gtk2) is not installed: run scripts/install-deps");
  std::sort(lazarus.begin(), lazarus.end());
  const fs::path lcl = lazarus.back();
  tools.unitPaths = {(lcl / "lcl/units" / target / "gtk2").string(), (lcl / "lcl/units" / target).string(),
                     (lcl / "components/lazutils/lib" / target).string(),
                     (lcl / "packager/units" / target).string()};
  tools.peerUnits = options.work / "peer";
  return tools;
}

std::vector<std::string> CompilerArguments(const Toolchain& tools, const fs::path& outDir) {
  // Delphi mode, as the generated code is written; -gt fills local variables with garbage, so
  // that one read before it is assigned shows.
  std::vector<std::string> args{"-Mdelphi", "-gt", "-Se30", "-dLCLgtk2", "-FU" + outDir.string(),
                                "-FE" + outDir.string()};
  for (const auto& path : tools.unitPaths) args.push_back("-Fu" + path);
  return args;
}

void CompilePeer(const Options& options, const Toolchain& tools) {
  fs::create_directories(tools.peerUnits);
  auto args = CompilerArguments(tools, tools.peerUnits);
  args.push_back(options.peer);
  const auto out = tools.peerUnits / "compile.out";
  const auto result = RunProcess(tools.fpc, args, tools.peerUnits.string(), out.string(),
                                 (tools.peerUnits / "compile.err").string(), kCompileSeconds);
  if (result.exitCode != 0) Fail("the round trip's own unit did not compile:\n" + ReadFile(out));
}

// The program that includes the generated procedure `include` and runs the round trip on it.
std::string TestProgram(const std::string& include, const std::string& generated) {
  std::string procedure;
  std::set<std::string> classes;
  static const std::regex kProcedure(R"(^Procedure (CreateForm_\w+);$)");
  static const std::regex kDeclaration(R"(^  \w+ : (T\w+);$)");
  bool inVar = false;
  for (const auto& line : Lines(generated)) {
    std::smatch match;
    if (procedure.empty() && std::regex_match(line, match, kProcedure)) procedure = match[1];
    if (line == "Var") inVar = true;
    if (line == "Begin") inVar = false;
    if (inVar && std::regex_match(line, match, kDeclaration) && match[1] != "TForm" && match[1] != "TMemoryStream")
      classes.insert(match[1]);
  }
  std::string program = "program form_check;\n\n{$mode delphi}{$H+}\n\nuses\n";
  program += kUses;
  program += "\n{$I " + include + "}\n\nbegin\n";
  // The LCL's reader finds the original's classes among the registered ones.
  if (!classes.empty()) {
    program += "  RegisterClasses([";
    bool first = true;
    for (const auto& name : classes) {
      program += (first ? "" : ", ") + name;
      first = false;
    }
    program += "]);\n";
  }
  program += "  RunRoundTrip(" + procedure + ");\nend.\n";
  return program;
}

Verdict RunForm(const Options& options, const Toolchain& tools, const fs::path& form) {
  const fs::path dir = options.work / "forms" / form.filename();
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto file = [&](const char* name) { return (dir / name).string(); };
  Verdict verdict;

  auto convert = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"convert", form.string(), "--no-showmodal", "--no-free", "-o", file("form.inc")};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProcess(options.quarlin, args, dir.string(), file("convert.out"), file("convert.err"), kCompileSeconds);
  };
  auto converted = convert({});
  // A text form that is not UTF-8 is, in this corpus, in the Western code page; a user names it
  // as the message says.
  if (converted.exitCode != 0 && ReadFile(file("convert.err")).find("is not UTF-8") != std::string::npos)
    converted = convert({"--codepage", "windows-1252"});
  if (converted.exitCode != 0) {
    verdict.stage = Stage::NotConverted;
    verdict.detail = FirstLine(ReadFile(file("convert.err")));
    for (const std::string& prefix : {std::string("quarlin: "), form.string() + ": "})
      if (verdict.detail.rfind(prefix, 0) == 0) verdict.detail.erase(0, prefix.size());
    if (verdict.detail.empty()) verdict.detail = "quarlin ended with exit code " + std::to_string(converted.exitCode);
    return verdict;
  }

  const std::string generated = ReadFile(file("form.inc"));
  verdict.collections = generated.find(".Add do begin") != std::string::npos;
  WriteFile(file("form_check.pas"), TestProgram("form.inc", generated));
  auto args = CompilerArguments(tools, dir);
  args.push_back("-Fu" + tools.peerUnits.string());
  args.push_back(file("form_check.pas"));
  const auto compiled = RunProcess(tools.fpc, args, dir.string(), file("compile.out"), file("compile.err"), kCompileSeconds);
  if (compiled.exitCode != 0) {
    verdict.stage = Stage::NotCompiled;
    const auto failure = ReadCompilerOutput(ReadFile(file("compile.out")), "form.inc", Lines(generated));
    if (failure) {
      verdict.detail = failure->message;
      verdict.notAControl = failure->notAControl;
      verdict.anyNotAControl = failure->anyNotAControl;
    } else {
      verdict.detail = "the compiler ended with exit code " + std::to_string(compiled.exitCode);
    }
    return verdict;
  }

  const auto ran = RunProcess(file("form_check"), {file("generated.txt"), file("original.txt"), file("stream.txt"), form.string()},
                              dir.string(), file("run.out"), file("run.err"), kRunSeconds);
  if (ran.exitCode != 0) {
    verdict.stage = Stage::RunFailed;
    std::string reported;
    for (const auto& line : Lines(ReadFile(file("run.err"))))
      for (const char* stage : {"run: ", "load: ", "free: "})
        if (reported.empty() && line.rfind(stage, 0) == 0) reported = line;
    if (ran.timedOut) verdict.detail = "did not end within " + std::to_string(kRunSeconds) + " s";
    else if (ran.signal) verdict.detail = "ended by signal " + std::to_string(ran.signal);
    else if (!reported.empty()) verdict.detail = reported;
    else verdict.detail = "exit code " + std::to_string(ran.exitCode) + ": " + FirstLine(ReadFile(file("run.err")));
    return verdict;
  }

  try {
    const auto ours = ParseLclText(ReadFile(file("generated.txt")));
    const auto theirs = ParseLclText(ReadFile(file("original.txt")));
    const auto given = GivenProperties(ParseLclText(ReadFile(file("stream.txt"))));
    if (auto difference = CompareForms(ours, theirs, given)) {
      verdict.stage = Stage::Different;
      verdict.detail = *difference;
    } else {
      verdict.stage = Stage::Same;
    }
  } catch (const std::exception& e) {
    verdict.stage = Stage::RunFailed;
    verdict.detail = std::string("the form texts cannot be read: ") + e.what();
  }
  return verdict;
}

void PrintSummary(const std::vector<fs::path>& forms, const std::vector<Verdict>& verdicts) {
  std::map<Stage, int> atStage;
  std::map<Stage, std::map<std::string, int>> reasons;
  std::map<std::string, int> compileMessages;
  int notAControlAmongOthers = 0;
  for (const auto& verdict : verdicts) {
    if (verdict.anyNotAControl && !verdict.notAControl) ++notAControlAmongOthers;
    ++atStage[verdict.stage];
    ++reasons[verdict.stage][Reason(verdict)];
    if (verdict.stage == Stage::NotCompiled && !verdict.notAControl)
      ++compileMessages[verdict.detail.substr(0, verdict.detail.find(" at \""))];
  }
  auto reached = [&](Stage stage) {
    int count = 0;
    for (const auto& [at, n] : atStage)
      if (at >= stage) count += n;
    return count;
  };
  std::cout << "\n" << forms.size() << " forms: " << reached(Stage::NotCompiled) << " converted, "
            << reached(Stage::RunFailed) << " compiled, " << reached(Stage::Different) << " ran, "
            << atStage[Stage::Same] << " same\n";
  std::map<Stage, int> withCollections;
  int collectionForms = 0;
  for (const auto& verdict : verdicts) {
    if (!verdict.collections) continue;
    ++collectionForms;
    for (const Stage stage : {Stage::NotCompiled, Stage::RunFailed, Stage::Different, Stage::Same})
      if (verdict.stage >= stage) ++withCollections[stage];
  }
  std::cout << "with collections: " << collectionForms << " converted, " << withCollections[Stage::RunFailed]
            << " compiled, " << withCollections[Stage::Different] << " ran, " << withCollections[Stage::Same]
            << " same\n";
  auto byCount = [](const std::map<std::string, int>& counts) {
    std::vector<std::pair<std::string, int>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
  };
  const std::pair<Stage, const char*> headings[] = {{Stage::NotConverted, "not converted"},
                                                    {Stage::NotCompiled, "not compiled"},
                                                    {Stage::RunFailed, "run failed"},
                                                    {Stage::Different, "different"}};
  for (const auto& [stage, heading] : headings) {
    if (!atStage[stage]) continue;
    std::cout << heading << ": " << atStage[stage] << "\n";
    for (const auto& [reason, count] : byCount(reasons[stage])) std::cout << "  " << count << "  " << reason << "\n";
    if (stage == Stage::NotCompiled && notAControlAmongOthers)
      std::cout << "  (" << notAControlAmongOthers << " of the others fail on components that are not controls too)\n";
  }
  if (!compileMessages.empty()) {
    std::cout << "first compiler messages, most common first:\n";
    int shown = 0;
    for (const auto& [message, count] : byCount(compileMessages)) {
      if (++shown > 12) break;
      std::cout << "  " << count << "  " << message << "\n";
    }
  }
  std::cout << atStage[Stage::Same] << " passed, " << (forms.size() - atStage[Stage::Same]) << " failed\n";
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const auto forms = FormFiles(options);
  if (!std::getenv("DISPLAY")) Fail("no X display: run it under xvfb-run");
  fs::create_directories(options.work);
  const Toolchain tools = FindToolchain(options);
  CompilePeer(options, tools);

  std::vector<Verdict> verdicts(forms.size());
  std::vector<bool> done(forms.size(), false);
  std::size_t printed = 0;
  std::mutex mutex;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next++) < forms.size();) {
      Verdict verdict = RunForm(options, tools, forms[i]);
      std::lock_guard lock(mutex);
      verdicts[i] = std::move(verdict);
      done[i] = true;
      // Lines come in the order of the forms, each as soon as it and those before it are done.
      for (; printed < forms.size() && done[printed]; ++printed)
        std::cout << forms[printed].filename().string() << ": " << VerdictText(verdicts[printed]) << std::endl;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(options.jobs, forms.size()); ++t) threads.emplace_back(worker);
  for (auto& thread : threads) thread.join();

  if (!options.writeExpected.empty()) {
    std::ofstream out(options.writeExpected);
    out << "# The verdict each corpus form reached; the round-trip test fails when one falls below it.\n";
    for (std::size_t i = 0; i < forms.size(); ++i)
      out << forms[i].filename().string() << " " << StageWord(verdicts[i].stage) << "\n";
  }

  int regressions = 0;
  if (!options.expected.empty() || options.allSame) {
    std::map<std::string, Stage> expected;
    if (!options.expected.empty()) {
      if (!fs::exists(options.expected)) Fail("the expected verdicts " + options.expected + " are not there");
      try {
        expected = ParseExpected(ReadFile(options.expected));
      } catch (const std::exception& e) {
        Fail(e.what());
      }
    }
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const std::string name = forms[i].filename().string();
      const auto recorded = expected.find(name);
      const Stage wanted = options.allSame ? Stage::Same
                           : recorded != expected.end() ? recorded->second
                                                        : Stage::NotConverted;
      if (verdicts[i].stage < wanted) {
        ++regressions;
        std::cout << "REGRESSION " << name << ": expected " << StageWord(wanted) << ", now "
                  << StageWord(verdicts[i].stage) << "\n";
      } else if (verdicts[i].stage > wanted && !options.allSame) {
        std::cout << "better " << name << ": " << StageWord(verdicts[i].stage) << " (expected "
                  << StageWord(wanted) << "): record it in " << options.expected << "\n";
      }
    }
  }
  PrintSummary(forms, verdicts);
  return regressions ? 1 : 0;
}
