// The round trip: for each form file, the generated procedure is compiled with Free Pascal
// against the LCL and run, and the form it builds is compared with the original form file as the
// LCL's own reader loads it; so for both outputs of the converter, the default one and that of
// --compilable, each in a folder of its own. A probe apart tells whether the LCL has the form's
// classes and properties at all: it registers the classes the form's own text names (so that a
// component our output drops or misnames fails the form instead of leaving it out) and loads
// the original alone, twice; a form read differently each time, or one that refers to other
// forms (as the converter's notices tell), is counted apart. The LCL's component packages that
// are installed and compile are used beside the LCL. Prints one line per form with both verdicts
// (and why the LCL does not load it, when it does not), then a summary: each output's stages and
// reasons, the packages used, why forms are outside those the LCL loads, the compilable output's
// failures among those, "default output: N of M same" and "compilable output: N of M same" (M:
// the forms the LCL loads), and last "N passed, N failed" (passed: the compilable output the
// same).
//
//   quarlin_roundtrip --quarlin QUARLIN --peer roundtrip_peer.pas --work DIR
//                     [--toolchain DIR] [--jobs N] [--expected FILE] [--all-same]
//                     [--write-expected FILE] [--skip-missing] FORM-OR-FOLDER...
//
// Each form's folder under DIR keeps what a failure needs: the generated code, the compiler's
// messages and the verdict (verdict.txt); a program of generated code that ran and came out the
// same is deleted once it has run, one that did not is kept to be looked at. The probe's and the
// layout's programs, made of the original alone, are deleted once they have run. The checked packages and the units
// compiled from Lazarus's sources go to --toolchain's folder (DIR/toolchain unless given), which
// several runs may share one after another. The last line tells how much the folders hold. A run
// that finds its disk full says so, with the folder, and ends with exit code 1.
//
// --expected: fails when either output of a form falls below the stage recorded for it, or a
// form recorded as loadable no longer loads; --all-same: fails unless every form loads and its
// compilable output comes out the same (with --expected too, the default output keeps its
// record). --write-expected records this run's verdicts. --skip-missing: a folder that is not
// there makes it skip (exit code 77) instead of failing. Run it with an X display (run-with-display):
// the LCL's gtk2 widgetset needs one to create forms.
//
// With --layout, each form the LCL loads is shown instead, and the boxes the LCL gives its
// controls are compared with our layout's (preview/form_layout.h): one line per form with how
// many of its boxes agree within 2 pixels, the differences under it, and the totals last.
// --expected then names the agreements recorded per form ("NAME AGREED COMPARED"), and a form
// that agrees on fewer fails; --all-agree fails unless every box of every form agrees;
// --write-expected records this run's; --images DIR saves each shown form's image as DIR/NAME.png.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <chrono>
#include <system_error>
#include <thread>

#include "preview/form_layout.h"
#include "roundtrip/layout_compare.h"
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
const char* const kLclUnits =
    "Classes, SysUtils, Types, LCLType, LCLIntf, Graphics, Controls, Forms,\n"
    "  Dialogs, ExtDlgs, StdCtrls, ExtCtrls, ComCtrls, Buttons, Menus, Grids, Spin, CheckLst,\n"
    "  MaskEdit, ActnList, StdActns, Calendar, EditBtn, ButtonPanel, ColorBox, ValEdit,\n"
    "  FileCtrl, ShellCtrls, ComboEx, Arrow, ImgList, PairSplitter, PopupNotifier, ToolWin,\n"
    "  IniPropStorage, XMLPropStorage, DB, DBCtrls, DBGrids, DBActns";

// The component packages that come with Lazarus (and the FCL's data sets, which Lazarus's
// packages of the same names register): the folders of their compiled units under the Lazarus
// folder ({T}: the target, {W}: the widgetset; none for the FCL's own, which Free Pascal finds
// itself), and the units that define their component classes. The round trip uses those whose
// units are there and compile; the generated code finds their classes as the LCL's.
struct Package {
  const char* name;
  std::vector<const char*> folders;
  const char* units;
  // Folders of units that Lazarus ships as sources only, which the package's units need (TAChart's
  // property editors need the IDE's BuildIntf): they are compiled once, before the package's
  // check, as Lazarus compiled the units that use them (in their own modes, with debug
  // information), into a folder that the round trip then uses.
  std::vector<const char*> sources = {};
};
const Package kPackages[] = {
    {"SynEdit", {"components/synedit/units/{T}/{W}"},
     "SynEdit, SynMemo, SynEditSearch, SynEditRegexSearch, SynEditMiscClasses, SynEditMouseCmds,\n"
     "  SynEditKeyCmds, SynEditTypes, SynEditMarkupSpecialLine, SynGutterBase, SynGutter,\n"
     "  SynGutterLineNumber, SynGutterChanges, SynGutterCodeFolding, SynGutterMarks, SynGutterLineOverview,\n"
     "  SynCompletion, SynEditAutoComplete, SynMacroRecorder, SynExportHTML, SynPluginSyncroEdit,\n"
     "  SynHighlighterPas, SynHighlighterXML, SynHighlighterCpp, SynHighlighterSQL, SynHighlighterHTML,\n"
     "  SynHighlighterJava, SynHighlighterJScript, SynHighlighterPython, SynHighlighterPerl, SynHighlighterPHP,\n"
     "  SynHighlighterCss, SynHighlighterIni, SynHighlighterBat, SynHighlighterUNIXShellScript,\n"
     "  SynHighlighterTeX, SynHighlighterVB, SynHighlighterDiff, SynHighlighterLFM, SynHighlighterPo,\n"
     "  SynHighlighterAny, SynHighlighterMulti"},
    {"TAChart",
     {"components/tachart/lib/{T}/{W}", "components/ideintf/units/{T}/{W}", "components/lazcontrols/lib/{T}/{W}"},
     "TAGraph, TASeries, TAFuncSeries, TAMultiSeries, TARadialSeries, TAExpressionSeries, TASources,\n"
     "  TAIntervalSources, TADbSource, TATools, TAChartListbox, TALegendPanel, TANavigation, TAChartExtentLink,\n"
     "  TAChartImageList, TAChartCombos",
     {"components/buildintf"}},
    {"Printers", {"components/printers/lib/{T}/{W}", "components/cairocanvas/lib/{T}/{W}"}, "PrintersDlgs"},
    {"DateTimeCtrls", {"components/datetimectrls/lib/{T}/{W}"}, "DateTimePicker, DBDateTimePicker"},
    {"LazControls", {"components/lazcontrols/lib/{T}/{W}"},
     "CheckBoxThemed, DividerBevel, ExtendedNotebook, ExtendedTabControls, ListFilterEdit, ListViewFilterEdit,\n"
     "  TreeFilterEdit, LvlGraphCtrl, ShortPathEdit, SpinEx"},
    {"TurboPower IPro", {"components/turbopower_ipro/units/{T}/{W}", "components/printers/lib/{T}/{W}",
                         "components/cairocanvas/lib/{T}/{W}"},
     "IpHtml, IpFileBroker, IpHttpBroker"},
    {"RTTI controls", {"components/rtticontrols/lib/{T}/{W}", "components/ideintf/units/{T}/{W}",
                       "components/lazcontrols/lib/{T}/{W}"},
     "RTTICtrls, RTTIGrids", {"components/buildintf"}},
    {"SQLdb", {}, "SQLDB, SQLite3Conn, PQConnection, IBConnection, MySQL57Conn, ODBCConn"},
    {"TDbf", {}, "Dbf"},
    {"MemDS", {}, "MemDS, BufDataset, SdfData"},
};

struct Options {
  std::string quarlin;
  std::string peer;
  fs::path work;
  fs::path toolchain;  // the checked packages' folder: work/toolchain unless given
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  std::string expected;
  std::string writeExpected;
  bool allSame = false;
  bool skipMissing = false;
  bool layout = false;
  bool allAgree = false;
  std::string images;
  std::vector<std::string> inputs;
};

struct Toolchain {
  std::string fpc;
  std::vector<std::string> unitPaths;  // -Fu folders of the LCL and of the packages used
  fs::path peerUnits;
  std::string uses;                           // the programs' uses clause, without its last unit
  std::vector<std::string> packages, missing;  // the packages used, and those that are not there
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Below this much room a folder's disk counts as full: the compiler and the programs write
// tens of megabytes, and fail on a full disk as though the code were wrong.
constexpr std::uintmax_t kLeastRoom = 64u << 20;

// Fails the run, naming `folder`, when its disk (that of its nearest folder that is there) has
// less room than a form's work needs.
void CheckRoom(const fs::path& folder) {
  fs::path there = folder;
  std::error_code error;
  while (!fs::exists(there, error) && there.has_relative_path()) there = there.parent_path();
  const auto room = fs::space(there, error);
  if (!error && room.available < kLeastRoom)
    throw fs::filesystem_error("fewer than " + std::to_string(kLeastRoom >> 20) + " MB are free on its disk",
                               folder, std::make_error_code(std::errc::no_space_on_device));
}

// Threads that each run a piece of work; the first exception one of them throws is thrown again
// by Join, once all have ended, and tells the others to take no more (Stopped).
class Threads {
 public:
  template <class Work>
  void Start(Work work) {
    threads_.emplace_back([this, work] {
      try {
        work();
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stopped_ = true;
      }
    });
  }
  bool Stopped() const { return stopped_; }
  void Join() {
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::atomic<bool> stopped_{false};
};

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    const int error = errno ? errno : EIO;
    CheckRoom(path.parent_path());
    throw fs::filesystem_error("cannot write", path, std::error_code(error, std::generic_category()));
  }
}

// What the files under `folder` hold, in bytes; links are not followed.
std::uintmax_t FolderSize(const fs::path& folder) {
  std::uintmax_t size = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && !it->is_symlink(error)) size += it->file_size(error);
  return size;
}

std::string Megabytes(std::uintmax_t bytes) { return std::to_string((bytes + (1u << 19)) >> 20) + " MB"; }

// Removes the files `names` of `dir`, those that are there.
void RemoveFiles(const fs::path& dir, std::initializer_list<const char*> names) {
  std::error_code ignored;
  for (const char* name : names) fs::remove(dir / name, ignored);
}

// A program's object files are of no use once it is linked.
void RemoveObjects(const fs::path& dir, const std::string& program) {
  std::error_code ignored;
  for (const char* extension : {".o", ".or"}) fs::remove(dir / (program + extension), ignored);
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
    else if (arg == "--toolchain") options.toolchain = value();
    else if (arg == "--jobs") options.jobs = static_cast<unsigned>(std::max(1, std::atoi(value().c_str())));
    else if (arg == "--expected") options.expected = value();
    else if (arg == "--write-expected") options.writeExpected = value();
    else if (arg == "--all-same") options.allSame = true;
    else if (arg == "--skip-missing") options.skipMissing = true;
    else if (arg == "--layout") options.layout = true;
    else if (arg == "--all-agree") options.allAgree = true;
    else if (arg == "--images") options.images = fs::absolute(value()).string();
    else if (arg.rfind("--", 0) == 0) Fail("unknown option " + arg);
    else options.inputs.push_back(arg);
  }
  if (options.quarlin.empty() || options.peer.empty() || options.work.empty() || options.inputs.empty())
    Fail("usage: quarlin_roundtrip --quarlin QUARLIN --peer PEER.pas --work DIR [options] FORM-OR-FOLDER...");
  // The programs run in folders of their own.
  options.quarlin = fs::absolute(options.quarlin).string();
  options.peer = fs::absolute(options.peer).string();
  options.work = fs::absolute(options.work);
  options.toolchain = options.toolchain.empty() ? options.work / "toolchain" : fs::absolute(options.toolchain);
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

std::vector<std::string> CompilerArguments(const Toolchain& tools, const fs::path& outDir);

// The packages of kPackages whose folders are under the Lazarus folder `lcl` and whose units
// compile, each checked by a program of its own in a folder under `work`: their folders go to
// the unit paths and their units into the uses clause, before the LCL's, so that a name both
// have keeps the LCL's meaning.
void AddPackages(Toolchain& tools, const fs::path& lcl, const std::string& target, const fs::path& work) {
  const std::size_t count = std::size(kPackages);
  std::vector<std::vector<std::string>> folders(count);
  std::vector<std::vector<std::string>> sources(count);
  std::vector<std::string> failure(count);
  Threads checks;
  for (std::size_t i = 0; i < count; ++i) {
    const Package& package = kPackages[i];
    for (const std::string folder : package.folders) {
      std::string path = folder;
      for (const auto& [key, value] : {std::pair{std::string("{T}"), target}, std::pair{std::string("{W}"), std::string("gtk2")}})
        for (std::size_t at; (at = path.find(key)) != std::string::npos;) path.replace(at, key.size(), value);
      folders[i].push_back((lcl / path).string());
      if (!fs::is_directory(lcl / path)) failure[i] = "not installed";
    }
    for (const std::string folder : package.sources) {
      sources[i].push_back((lcl / folder).string());
      if (!fs::is_directory(lcl / folder)) failure[i] = "not installed";
    }
    if (!failure[i].empty()) continue;
    checks.Start([&, i] {
      const fs::path dir = work / ("package" + std::to_string(i));
      fs::remove_all(dir);
      fs::create_directories(dir);
      WriteFile(dir / "check.pas", std::string("program check;\n\n{$mode delphi}{$H+}\n\nuses\n  Interfaces, ") +
                                       kPackages[i].units + ";\n\nbegin\nend.\n");
      Toolchain with = tools;
      with.unitPaths.insert(with.unitPaths.end(), folders[i].begin(), folders[i].end());
      if (!sources[i].empty()) {
        const fs::path built = dir / "sources";
        fs::create_directories(built);
        std::vector<std::string> args{"-g", "-FU" + built.string(), "-FE" + built.string()};
        for (const auto& path : with.unitPaths) args.push_back("-Fu" + path);
        for (const auto& path : sources[i]) args.push_back("-Fu" + path);
        args.push_back((dir / "check.pas").string());
        RunProcess(tools.fpc, args, dir.string(), (built / "compile.out").string(), (built / "compile.err").string(),
                   kCompileSeconds);
        with.unitPaths.push_back(built.string());
      }
      auto args = CompilerArguments(with, dir);
      args.push_back((dir / "check.pas").string());
      const auto compiled = RunProcess(tools.fpc, args, dir.string(), (dir / "compile.out").string(),
                                       (dir / "compile.err").string(), kCompileSeconds);
      if (compiled.exitCode == 0) {
        // What was compiled from sources is there now, for every later program; the check's
        // own program has told what it had to.
        if (!sources[i].empty()) folders[i].push_back((dir / "sources").string());
        RemoveFiles(dir, {"check", "check.o", "check.or"});
        return;
      }
      const std::string out = ReadFile(dir / "compile.out");
      const std::size_t fatal = out.find("Fatal: ");
      failure[i] = "its units do not compile" +
                   (fatal == std::string::npos ? std::string() : ": " + out.substr(fatal + 7, out.find('\n', fatal) - fatal - 7));
    });
  }
  checks.Join();
  std::string units;
  for (std::size_t i = 0; i < count; ++i) {
    if (!failure[i].empty()) {
      tools.missing.push_back(std::string(kPackages[i].name) + " (" + failure[i] + ")");
      continue;
    }
    tools.packages.push_back(kPackages[i].name);
    for (const auto& folder : folders[i])
      if (std::find(tools.unitPaths.begin(), tools.unitPaths.end(), folder) == tools.unitPaths.end())
        tools.unitPaths.push_back(folder);
    units += std::string(kPackages[i].units) + ",\n  ";
  }
  tools.uses = "  Interfaces,\n  " + units + kLclUnits + ",\n  ";
}

// Free Pascal, and the newest LCL installed beside it with its gtk2 widgetset, and the packages
// of it that the round trip uses.
Toolchain FindToolchain(const Options& options) {
  Toolchain tools;
  tools.fpc = FindProgram("fpc");
  if (tools.fpc.empty()) Fail("Free Pascal (fpc) is not installed: run scripts/install-deps");
  const fs::path work = options.toolchain;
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
  AddPackages(tools, lcl, target, work);
  return tools;
}

std::vector<std::string> CompilerArguments(const Toolchain& tools, const fs::path& outDir) {
  // Delphi mode, as the generated code is written; -gt fills local variables with garbage, so
  // that one read before it is assigned shows; the linker strips the programs (-k-s), which
  // hold the LCL's debug information otherwise, 62 MB each rather than 15 (the compiler's own
  // -Xs leaves it in).
  std::vector<std::string> args{"-Mdelphi", "-gt", "-Se30", "-k-s", "-dLCLgtk2", "-FU" + outDir.string(),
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

// A program's uses clause and its registering of `classes`, up to its main block's first line.
std::string ProgramStart(const Toolchain& tools, const std::string& name, const std::string& include,
                         const std::set<std::string>& classes) {
  std::string program = "program " + name + ";\n\n{$mode delphi}{$H+}\n\nuses\n";
  program += tools.uses + "roundtrip_peer;\n";
  if (!include.empty()) program += "\n{$I " + include + "}\n";
  program += "\nbegin\n";
  if (!classes.empty()) {
    program += "  RegisterClasses([";
    bool first = true;
    for (const auto& name : classes) {
      program += (first ? "" : ", ") + name;
      first = false;
    }
    program += "]);\n";
  }
  return program;
}

// The program that includes the generated procedure `include` and runs the round trip on it,
// with the form's own classes registered for the original.
std::string TestProgram(const Toolchain& tools, const std::string& include, const std::string& generated, const std::set<std::string>& classes) {
  std::string procedure;
  static const std::regex kProcedure(R"(^Procedure (CreateForm_\w+);$)");
  for (const auto& line : Lines(generated)) {
    std::smatch match;
    if (std::regex_match(line, match, kProcedure)) {
      procedure = match[1];
      break;
    }
  }
  return ProgramStart(tools, "form_check", include, classes) + "  RunRoundTrip(" + procedure + ");\nend.\n";
}

// The probe of a form with the classes `classes`: those registered, and the original loaded.
std::string ProbeProgram(const Toolchain& tools, const std::set<std::string>& classes) {
  return ProgramStart(tools, "form_probe", "", classes) + "  ProbeOriginal;\nend.\n";
}

std::vector<std::string> FormCompilerArguments(const Toolchain& tools, const fs::path& dir, const fs::path& program) {
  auto args = CompilerArguments(tools, dir);
  args.push_back("-Fu" + tools.peerUnits.string());
  args.push_back(program.string());
  return args;
}

// Runs quarlin's `command` (convert, text) on `form`, writing dir/`output` with `extra`
// arguments; the first message when it fails.
std::optional<std::string> RunQuarlin(const Options& options, const std::string& command, const fs::path& form,
                                      const fs::path& dir, const std::string& output,
                                      const std::vector<std::string>& extra) {
  auto file = [&](const std::string& name) { return (dir / name).string(); };
  std::vector<std::string> args = {command, form.string(), "-o", file(output)};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto ran =
      RunProcess(options.quarlin, args, dir.string(), file(command + ".out"), file(command + ".err"), kCompileSeconds);
  if (ran.exitCode == 0) return std::nullopt;
  std::string detail = FirstLine(ReadFile(file(command + ".err")));
  for (const std::string& prefix : {std::string("quarlin: "), form.string() + ": "})
    if (detail.rfind(prefix, 0) == 0) detail.erase(0, prefix.size());
  if (detail.empty()) detail = "quarlin ended with exit code " + std::to_string(ran.exitCode);
  return detail;
}

// Converts `form` to dir/form.inc with `extra` arguments; the converter's first message when it
// fails.
std::optional<std::string> Convert(const Options& options, const fs::path& form, const fs::path& dir,
                                   const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--no-showmodal", "--no-free"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunQuarlin(options, "convert", form, dir, "form.inc", args);
}

// The classes the form's own text names (FormClasses), written by quarlin to dir/form.txt: what
// the LCL's reader needs registered, whatever the generated code declares.
std::optional<std::set<std::string>> OwnClasses(const Options& options, const fs::path& form, const fs::path& dir,
                                                std::string& failure) {
  if (auto failed = RunQuarlin(options, "text", form, dir, "form.txt", {})) {
    failure = *failed;
    return std::nullopt;
  }
  return FormClasses(ReadFile(dir / "form.txt"));
}

// A program's failure as the peer tells it: its first "<stage>: <message>" line.
std::string RunFailure(const ProcessResult& ran, const fs::path& errFile) {
  std::string reported;
  for (const auto& line : Lines(ReadFile(errFile)))
    for (const char* stage : {"run: ", "load: ", "free: "})
      if (reported.empty() && line.rfind(stage, 0) == 0) reported = line;
  if (ran.timedOut) return "did not end within " + std::to_string(kRunSeconds) + " s";
  if (ran.signal) return "ended by signal " + std::to_string(ran.signal);
  if (!reported.empty()) return reported;
  return "exit code " + std::to_string(ran.exitCode) + ": " + FirstLine(ReadFile(errFile));
}

// Runs a program that opens the X display. A display that refuses a connection now and then, as
// it did once on a loaded two-core machine, is tried again a few times before the run counts.
ProcessResult RunOnDisplay(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                           const std::string& out, const std::string& err) {
  for (int attempt = 1;; ++attempt) {
    const auto ran = RunProcess(program, args, dir, out, err, kRunSeconds);
    if (ran.exitCode == 0 || attempt == 5 || ReadFile(err).find("cannot open display") == std::string::npos) return ran;
    std::this_thread::sleep_for(std::chrono::milliseconds(500 * attempt));
  }
}

fs::path FreshFolder(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// One output of `form` through the round trip, in the folder `dir`: converted with `extra`
// arguments, compiled, run and compared.
Verdict RunOutputIn(const Options& options, const Toolchain& tools, const fs::path& form, const fs::path& dir,
                    const std::vector<std::string>& extra) {
  FreshFolder(dir);
  auto file = [&](const char* name) { return (dir / name).string(); };
  Verdict verdict;

  if (auto failure = Convert(options, form, dir, extra)) {
    verdict.stage = Stage::NotConverted;
    verdict.detail = *failure;
    return verdict;
  }

  const std::string generated = ReadFile(file("form.inc"));
  verdict.collections = generated.find(".Add do begin") != std::string::npos;
  std::string unread;
  const auto classes = OwnClasses(options, form, dir, unread);
  if (!classes) {
    verdict.stage = Stage::NotCompiled;
    verdict.detail = "the form text cannot be read: " + unread;
    return verdict;
  }
  WriteFile(file("form_check.pas"), TestProgram(tools, "form.inc", generated, *classes));
  const auto compiled = RunProcess(tools.fpc, FormCompilerArguments(tools, dir, file("form_check.pas")), dir.string(),
                                   file("compile.out"), file("compile.err"), kCompileSeconds);
  RemoveObjects(dir, "form_check");
  if (compiled.exitCode != 0) {
    CheckRoom(dir);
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

  const auto ran = RunOnDisplay(file("form_check"), {file("generated.txt"), file("original.txt"), file("stream.txt"), form.string()},
                                dir.string(), file("run.out"), file("run.err"));
  if (ran.exitCode != 0) {
    CheckRoom(dir);
    verdict.stage = Stage::RunFailed;
    verdict.detail = RunFailure(ran, file("run.err"));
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

// RunOutputIn, whose folder then keeps what a failure needs: the program and what it wrote
// only where it did not come out the same.
Verdict RunOutput(const Options& options, const Toolchain& tools, const fs::path& form, const fs::path& dir,
                  const std::vector<std::string>& extra) {
  CheckRoom(dir.parent_path());
  Verdict verdict = RunOutputIn(options, tools, form, dir, extra);
  if (verdict.stage == Stage::Same) RemoveFiles(dir, {"form_check", "generated.txt", "original.txt", "stream.txt"});
  WriteFile(dir / "verdict.txt", VerdictText(verdict) + "\n");
  return verdict;
}

// Whether the LCL loads `form` with the classes its own text names, in the folder `dir`: the
// form's domain, whatever our output makes of it.
Loadability ProbeIn(const Options& options, const Toolchain& tools, const fs::path& form, const fs::path& dir) {
  FreshFolder(dir);
  auto file = [&](const char* name) { return (dir / name).string(); };
  std::string failure;
  const auto classes = OwnClasses(options, form, dir, failure);
  if (!classes) return Loadability{false, {}, "its classes are not known: its text cannot be read: " + failure};

  WriteFile(file("form_probe.pas"), ProbeProgram(tools, *classes));
  const auto compiled = RunProcess(tools.fpc, FormCompilerArguments(tools, dir, file("form_probe.pas")), dir.string(),
                                   file("compile.out"), file("compile.err"), kCompileSeconds);
  RemoveObjects(dir, "form_probe");
  if (compiled.exitCode != 0) {
    CheckRoom(dir);
    if (auto refused = ReadProbeCompilerOutput(ReadFile(file("compile.out")))) return *refused;
    return Loadability{false, {}, "the probe did not compile: the compiler ended with exit code " +
                                      std::to_string(compiled.exitCode)};
  }
  // Two runs, each loading the original as the round trip does: a form the LCL reads
  // differently each time can come out either way, and is counted apart.
  for (const char* run : {"1", "2"}) {
    const std::string out = std::string("load") + run;
    const auto ran = RunOnDisplay(file("form_probe"), {form.string(), file((out + ".txt").c_str())}, dir.string(),
                                  file((out + ".out").c_str()), file((out + ".err").c_str()));
    if (ran.exitCode != 0) {
      CheckRoom(dir);
      return Loadability{false, {}, RunFailure(ran, file((out + ".err").c_str()))};
    }
  }
  const std::string first = ReadFile(file("load1.txt")), second = ReadFile(file("load2.txt"));
  if (first == second) {
    // The LCL leaves a reference to another form's component pending, but the procedure does
    // not compile on its own: the converter tells such references.
    Loadability loads{true, {}, ""};
    if (!Convert(options, form, dir, {})) loads.otherForms = OtherForms(ReadFile(file("convert.err")));
    loads.loads = loads.otherForms.empty();
    return loads;
  }
  Loadability differently{false, {}, "the two texts differ"};
  differently.readsDifferently = true;
  try {
    const auto one = ParseLclText(first);
    if (auto difference = CompareForms(ParseLclText(second), one, GivenProperties(one)))
      differently.detail = std::regex_replace(*difference, std::regex("generated (.*), original "), "one run $1, the other ");
  } catch (const std::exception& e) {
    differently.detail = std::string("the texts cannot be read: ") + e.what();
  }
  return differently;
}

// ProbeIn, whose folder then keeps the probe's source, messages and verdict, and what the LCL
// loaded only where it did not load the form; the program itself is built from the original
// alone, and is made again by a run as it was.
Loadability Probe(const Options& options, const Toolchain& tools, const fs::path& form, const fs::path& dir) {
  CheckRoom(dir.parent_path());
  Loadability loads = ProbeIn(options, tools, form, dir);
  RemoveFiles(dir, {"form_probe"});
  if (loads.loads || !loads.otherForms.empty()) RemoveFiles(dir, {"load1.txt", "load2.txt"});
  WriteFile(dir / "verdict.txt", (loads.loads ? std::string("loadable") : "not loadable: " + LoadabilityText(loads)) + "\n");
  return loads;
}

std::vector<std::pair<std::string, int>> ByCount(const std::map<std::string, int>& counts) {
  std::vector<std::pair<std::string, int>> sorted(counts.begin(), counts.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return sorted;
}

// One output's stages, and the reasons of the forms that stopped at each.
void PrintOutputSummary(const std::string& output, const std::vector<Verdict>& verdicts) {
  std::map<Stage, int> atStage;
  std::map<Stage, std::map<std::string, int>> reasons;
  std::map<std::string, int> compileMessages;
  int notAControlAmongOthers = 0;
  for (const auto& verdict : verdicts) {
    if (verdict.anyNotAControl && !verdict.notAControl) ++notAControlAmongOthers;
    ++atStage[verdict.stage];
    ++reasons[verdict.stage][Reason(verdict)];
    if (verdict.stage == Stage::NotCompiled && !verdict.notAControl && !verdict.otherForm)
      ++compileMessages[verdict.detail.substr(0, verdict.detail.find(" at \""))];
  }
  auto reached = [&](Stage stage) {
    int count = 0;
    for (const auto& [at, n] : atStage)
      if (at >= stage) count += n;
    return count;
  };
  std::cout << "\n" << output << " output, " << verdicts.size() << " forms: " << reached(Stage::NotCompiled)
            << " converted, " << reached(Stage::RunFailed) << " compiled, " << reached(Stage::Different) << " ran, "
            << atStage[Stage::Same] << " same\n";
  std::map<Stage, int> withCollections;
  int collectionForms = 0;
  for (const auto& verdict : verdicts) {
    if (!verdict.collections) continue;
    ++collectionForms;
    for (const Stage stage : {Stage::NotCompiled, Stage::RunFailed, Stage::Different, Stage::Same})
      if (verdict.stage >= stage) ++withCollections[stage];
  }
  std::cout << "  with collections: " << collectionForms << " converted, " << withCollections[Stage::RunFailed]
            << " compiled, " << withCollections[Stage::Different] << " ran, " << withCollections[Stage::Same]
            << " same\n";
  const std::pair<Stage, const char*> headings[] = {{Stage::NotConverted, "not converted"},
                                                    {Stage::NotCompiled, "not compiled"},
                                                    {Stage::RunFailed, "run failed"},
                                                    {Stage::Different, "different"}};
  for (const auto& [stage, heading] : headings) {
    if (!atStage[stage]) continue;
    std::cout << "  " << heading << ": " << atStage[stage] << "\n";
    for (const auto& [reason, count] : ByCount(reasons[stage])) std::cout << "    " << count << "  " << reason << "\n";
    if (stage == Stage::NotCompiled && notAControlAmongOthers)
      std::cout << "    (" << notAControlAmongOthers << " of the others fail on components that are not controls too)\n";
  }
  if (!compileMessages.empty()) {
    std::cout << "  first compiler messages, most common first:\n";
    int shown = 0;
    for (const auto& [message, count] : ByCount(compileMessages)) {
      if (++shown > 12) break;
      std::cout << "    " << count << "  " << message << "\n";
    }
  }
}

// Both outputs' summaries; the forms the LCL loads and why the others not; how many of those
// each output gets the same, and the compilable output's failures among them. Closes with
// "N passed, N failed", passed being the forms whose compilable output came out the same.
void PrintSummary(const Toolchain& tools, const std::vector<fs::path>& forms, const std::vector<FormOutcome>& outcomes) {
  std::vector<Verdict> defaults, compilables;
  for (const auto& outcome : outcomes) {
    defaults.push_back(outcome.defaultOutput);
    compilables.push_back(outcome.compilable);
  }
  PrintOutputSummary("default", defaults);
  PrintOutputSummary("compilable", compilables);

  int loadable = 0, defaultSame = 0, compilableSame = 0, passed = 0;
  std::map<std::string, int> reasons, missingClasses;
  std::vector<std::string> toFix;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const auto& outcome = outcomes[i];
    if (outcome.compilable.stage == Stage::Same) ++passed;
    if (!outcome.loadability.loads) {
      ++reasons[LoadabilityReason(outcome.loadability)];
      for (const auto& name : outcome.loadability.missingClasses) ++missingClasses[name];
      continue;
    }
    ++loadable;
    if (outcome.defaultOutput.stage == Stage::Same) ++defaultSame;
    if (outcome.compilable.stage == Stage::Same) ++compilableSame;
    else toFix.push_back(forms[i].filename().string() + ": " + VerdictText(outcome.compilable));
  }
  auto list = [](const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? std::string("none") : text;
  };
  std::cout << "\nthe LCL with the packages " << list(tools.packages);
  if (!tools.missing.empty()) std::cout << "; not used: " << list(tools.missing);
  std::cout << "\nthe LCL has the classes and properties of " << loadable << " of the " << outcomes.size()
            << " forms" << (reasons.empty() ? "\n" : "; of the others:\n");
  for (const auto& [reason, count] : ByCount(reasons)) std::cout << "  " << count << "  " << reason << "\n";
  if (!missingClasses.empty()) {
    std::cout << "classes the LCL does not have, by the forms that use them:\n";
    const auto sorted = ByCount(missingClasses);
    for (std::size_t i = 0; i < sorted.size() && i < 12; ++i)
      std::cout << "  " << sorted[i].second << "  " << sorted[i].first << "\n";
    if (sorted.size() > 12) std::cout << "  and " << sorted.size() - 12 << " classes more\n";
  }
  if (!toFix.empty()) {
    std::cout << "compilable output, not the same among those the LCL has:\n";
    for (const auto& line : toFix) std::cout << "  " << line << "\n";
  }
  std::cout << "default output: " << defaultSame << " of " << loadable << " same\n";
  std::cout << "compilable output: " << compilableSame << " of " << loadable << " same\n";
  std::cout << passed << " passed, " << (outcomes.size() - passed) << " failed\n";
}

// The layout program of a form with the classes `classes`: those registered, the original shown.
std::string LayoutProgram(const Toolchain& tools, const std::set<std::string>& classes) {
  return ProgramStart(tools, "form_layout", "", classes) + "  LayoutOriginal;\nend.\n";
}

struct LayoutOutcome {
  bool loads = false;
  std::string why;  // why the LCL does not show it
  LayoutAgreement agreement;
};

// Shows `form` with the LCL in the folder `dir` and compares the boxes it gives with ours.
LayoutOutcome LayOutWithLclIn(const Options& options, const Toolchain& tools, const fs::path& form,
                             const fs::path& dir) {
  FreshFolder(dir);
  auto file = [&](const char* name) { return (dir / name).string(); };
  LayoutOutcome outcome;
  std::string failure;
  const auto classes = OwnClasses(options, form, dir, failure);
  if (!classes) {
    outcome.why = "its text cannot be read: " + failure;
    return outcome;
  }
  WriteFile(file("form_layout.pas"), LayoutProgram(tools, *classes));
  const auto compiled = RunProcess(tools.fpc, FormCompilerArguments(tools, dir, file("form_layout.pas")), dir.string(),
                                   file("compile.out"), file("compile.err"), kCompileSeconds);
  RemoveObjects(dir, "form_layout");
  if (compiled.exitCode != 0) {
    CheckRoom(dir);
    if (auto refused = ReadProbeCompilerOutput(ReadFile(file("compile.out")))) outcome.why = LoadabilityText(*refused);
    else outcome.why = "the layout program did not compile";
    return outcome;
  }
  std::vector<std::string> args{form.string(), file("lcl.tsv")};
  if (!options.images.empty()) args.push_back((fs::path(options.images) / (form.stem().string() + ".png")).string());
  const auto ran = RunOnDisplay(file("form_layout"), args, dir.string(), file("run.out"), file("run.err"));
  if (ran.exitCode != 0) {
    CheckRoom(dir);
    outcome.why = RunFailure(ran, file("run.err"));
    return outcome;
  }
  try {
    const auto theirs = ParseLclLayout(ReadFile(file("lcl.tsv")));
    const quarlin::FormLayout ours = quarlin::LayOutFormFile(ReadFile(form));
    outcome.agreement = CompareLayouts(ours, theirs);
    outcome.loads = true;
  } catch (const std::exception& e) {
    outcome.why = std::string("cannot be compared: ") + e.what();
  }
  return outcome;
}

// LayOutWithLclIn, whose folder then keeps the program's source, messages and verdict, and the
// boxes the LCL gave only where one disagrees; the program is built from the original alone.
LayoutOutcome LayOutWithLcl(const Options& options, const Toolchain& tools, const fs::path& form, const fs::path& dir) {
  CheckRoom(dir.parent_path());
  LayoutOutcome outcome = LayOutWithLclIn(options, tools, form, dir);
  const bool agrees = outcome.loads && outcome.agreement.agreed == outcome.agreement.compared;
  RemoveFiles(dir, {"form_layout"});
  if (agrees) RemoveFiles(dir, {"lcl.tsv"});
  WriteFile(dir / "verdict.txt", (outcome.loads ? std::to_string(outcome.agreement.agreed) + " of " +
                                                      std::to_string(outcome.agreement.compared) + " agree"
                                                : "not shown: " + outcome.why) + "\n");
  return outcome;
}

// The layout mode's run: every form shown with the LCL and compared, its line printed in the
// order of the forms, then the totals; the exit code.
int RunLayouts(const Options& options, const Toolchain& tools, const std::vector<fs::path>& forms) {
  fs::remove_all(options.work / "layouts");
  if (!options.images.empty()) fs::create_directories(options.images);
  std::vector<LayoutOutcome> outcomes(forms.size());
  std::atomic<std::size_t> next{0};
  Threads threads;
  auto worker = [&] {
    for (std::size_t i; !threads.Stopped() && (i = next++) < forms.size();)
      outcomes[i] = LayOutWithLcl(options, tools, forms[i], options.work / "layouts" / forms[i].filename());
  };
  for (unsigned t = 0; t < std::min<std::size_t>(options.jobs, forms.size()); ++t) threads.Start(worker);
  threads.Join();

  std::map<std::string, std::pair<int, int>> expected;
  if (!options.expected.empty()) {
    if (!fs::exists(options.expected)) Fail("the expected agreements " + options.expected + " are not there");
    for (const auto& line : Lines(ReadFile(options.expected))) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name;
      int agreed = 0, compared = 0;
      if (!(fields >> name >> agreed >> compared)) Fail("cannot read the expected agreement line: " + line);
      expected[name] = {agreed, compared};
    }
  }
  int shown = 0, compared = 0, agreed = 0, positionOnly = 0, textPlaced = 0, leftOut = 0, regressions = 0;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const std::string name = forms[i].filename().string();
    const LayoutOutcome& outcome = outcomes[i];
    if (!outcome.loads) {
      std::cout << name << ": not shown: " << outcome.why << "\n";
    } else {
      const LayoutAgreement& a = outcome.agreement;
      ++shown;
      compared += a.compared;
      agreed += a.agreed;
      positionOnly += a.positionOnly;
      textPlaced += a.textPlaced;
      leftOut += a.leftOut;
      std::cout << name << ": " << a.agreed << " of " << a.compared << " agree\n";
      for (const auto& difference : a.differences) std::cout << "  " << difference << "\n";
    }
    const int agreedNow = outcome.loads ? outcome.agreement.agreed : 0;
    if (const auto found = expected.find(name); found != expected.end() && agreedNow < found->second.first) {
      std::cout << "REGRESSION: " << name << ": " << agreedNow << " agree, recorded " << found->second.first << "\n";
      ++regressions;
    }
    // Against recorded agreements every compared box must agree too.
    if (!expected.empty() && outcome.loads && outcome.agreement.agreed != outcome.agreement.compared) {
      std::cout << "REGRESSION: " << name << ": " << outcome.agreement.compared - outcome.agreement.agreed
                << " compared boxes disagree\n";
      ++regressions;
    }
    if (options.allAgree && (!outcome.loads || outcome.agreement.agreed != outcome.agreement.compared)) {
      std::cout << "REGRESSION: " << name << (outcome.loads ? ": not every box agrees" : ": the LCL does not show it")
                << "\n";
      ++regressions;
    }
  }
  if (!options.writeExpected.empty()) {
    std::ofstream out(options.writeExpected);
    out << "# The boxes of each form the LCL shows that agree with our layout within 2 pixels, and those\n"
           "# compared: NAME AGREED COMPARED. The layout test fails when a form agrees on fewer, or when\n"
           "# any compared box disagrees.\n";
    for (std::size_t i = 0; i < forms.size(); ++i)
      if (outcomes[i].loads)
        out << forms[i].filename().string() << " " << outcomes[i].agreement.agreed << " "
            << outcomes[i].agreement.compared << "\n";
  }
  std::cout << "\nthe LCL shows " << shown << " of the " << forms.size() << " forms\n";
  std::cout << "boxes compared: " << compared << " (" << positionOnly
            << " by position only, their size made from their text); left out: " << textPlaced
            << " depend on text metrics, " << leftOut << " for other reasons\n";
  std::cout << "boxes agreeing within 2 pixels: " << agreed << " of " << compared << "\n";
  return regressions ? 1 : 0;
}

// A form's line: both verdicts, and why the LCL does not load it, when it does not.
std::string FormLine(const fs::path& form, const FormOutcome& outcome) {
  std::string line = form.filename().string() + ": default: " + VerdictText(outcome.defaultOutput) +
                     "; compilable: " + VerdictText(outcome.compilable);
  if (!outcome.loadability.loads) line += "; not loadable: " + LoadabilityText(outcome.loadability);
  return line;
}

// The whole run of `options`; its exit code.
int RunRoundTrip(const Options& options) {
  const auto forms = FormFiles(options);
  if (!std::getenv("DISPLAY")) Fail("no X display: run it under tests/roundtrip/run-with-display");
  fs::create_directories(options.work);
  const Toolchain tools = FindToolchain(options);
  CompilePeer(options, tools);
  if (options.layout) return RunLayouts(options, tools, forms);

  // Three tasks per form, each in a folder of its own: the default output, the compilable
  // output and the probe. The largest forms take longest, and go first, so that none is left
  // running alone at the end.
  constexpr std::size_t kTasks = 3;
  fs::remove_all(options.work / "forms");
  std::vector<std::size_t> order(forms.size() * kTasks);
  for (std::size_t task = 0; task < order.size(); ++task) order[task] = task;
  std::vector<std::uintmax_t> sizes;
  for (const auto& form : forms) sizes.push_back(fs::file_size(form));
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a / kTasks] > sizes[b / kTasks]; });
  std::vector<FormOutcome> outcomes(forms.size());
  std::vector<std::size_t> tasksDone(forms.size(), 0);
  std::size_t printed = 0;
  std::mutex mutex;
  std::atomic<std::size_t> next{0};
  Threads threads;
  auto worker = [&] {
    for (std::size_t at; !threads.Stopped() && (at = next++) < order.size();) {
      const std::size_t task = order[at];
      const std::size_t i = task / kTasks;
      const fs::path dir = options.work / "forms" / forms[i].filename();
      FormOutcome found;
      switch (task % kTasks) {
        case 0: found.defaultOutput = RunOutput(options, tools, forms[i], dir / "default", {}); break;
        case 1: found.compilable = RunOutput(options, tools, forms[i], dir / "compilable", {"--compilable"}); break;
        default: found.loadability = Probe(options, tools, forms[i], dir / "probe"); break;
      }
      std::lock_guard lock(mutex);
      switch (task % kTasks) {
        case 0: outcomes[i].defaultOutput = std::move(found.defaultOutput); break;
        case 1: outcomes[i].compilable = std::move(found.compilable); break;
        default: outcomes[i].loadability = std::move(found.loadability); break;
      }
      ++tasksDone[i];
      // Lines come in the order of the forms, each as soon as it and those before it are done.
      for (; printed < forms.size() && tasksDone[printed] == kTasks; ++printed) {
        Settle(outcomes[printed]);
        std::cout << FormLine(forms[printed], outcomes[printed]) << std::endl;
      }
    }
  };
  for (unsigned t = 0; t < std::min<std::size_t>(options.jobs, forms.size() * kTasks); ++t) threads.Start(worker);
  threads.Join();

  if (!options.writeExpected.empty()) {
    std::ofstream out(options.writeExpected);
    out << "# The verdicts each form reached: its name, the stage of the default output, that of the\n"
           "# compilable output, and whether the LCL has its classes and properties (loadable) or not;\n"
           "# the round-trip test fails when a form falls below them.\n";
    for (std::size_t i = 0; i < forms.size(); ++i)
      out << ExpectedLine(forms[i].filename().string(),
                          {outcomes[i].defaultOutput.stage, outcomes[i].compilable.stage, outcomes[i].loadability.loads})
          << "\n";
  }

  std::size_t regressions = 0;
  if (!options.expected.empty() || options.allSame) {
    std::map<std::string, ExpectedVerdict> expected;
    if (!options.expected.empty()) {
      if (!fs::exists(options.expected)) Fail("the expected verdicts " + options.expected + " are not there");
      try {
        expected = ParseExpected(ReadFile(options.expected));
      } catch (const std::exception& e) {
        Fail(e.what());
      }
    }
    bool anyBetter = false;
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const std::string name = forms[i].filename().string();
      // A form the file does not name is recorded as having got nowhere.
      std::optional<ExpectedVerdict> recorded;
      if (!options.expected.empty()) {
        const auto found = expected.find(name);
        recorded = found != expected.end() ? found->second : ExpectedVerdict{};
      }
      const auto comparison = CompareWithExpected(name, outcomes[i], recorded, options.allSame);
      regressions += comparison.regressions.size();
      for (const auto& line : comparison.regressions) std::cout << line << "\n";
      for (const auto& line : comparison.better) std::cout << line << "\n";
      anyBetter = anyBetter || !comparison.better.empty();
    }
    if (anyBetter) std::cout << "record what got better in " << options.expected << "\n";
  }
  PrintSummary(tools, forms, outcomes);
  return regressions ? 1 : 0;
}

// How much the work folders hold now.
void PrintFolderSizes(const Options& options) {
  std::cout << "the work folders hold " << Megabytes(FolderSize(options.work)) << ": " << options.work.string();
  if (options.toolchain.parent_path() != options.work)
    std::cout << ", and " << Megabytes(FolderSize(options.toolchain)) << ": " << options.toolchain.string();
  std::cout << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  try {
    const int exitCode = RunRoundTrip(options);
    PrintFolderSizes(options);
    return exitCode;
  } catch (const fs::filesystem_error& e) {
    if (e.code() == std::errc::no_space_on_device)
      Fail("out of disk space in " + e.path1().string() + ": " + e.code().message() +
           "; free some room there, or give --work a folder on a larger disk");
    Fail(e.what());
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}
