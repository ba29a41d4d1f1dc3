#include "roundtrip/toolchain.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace quarlin::roundtrip {

namespace {

// The LCL units the generated code may need; each unit of the LCL (and the FCL's DB) that holds
// component classes a form may use. Classes of other libraries fail to compile, and are counted.
const char* const kLclUnits =
    "Classes, SysUtils, Types, LCLType, LCLIntf, Graphics, Controls, Forms,\n"
    "  Dialogs, ExtDlgs, StdCtrls, ExtCtrls, ComCtrls, Buttons, Menus, Grids, Spin, CheckLst,\n"
    "  MaskEdit, ActnList, StdActns, Calendar, EditBtn, ButtonPanel, ColorBox, ValEdit,\n"
    "  FileCtrl, ShellCtrls, ComboEx, Arrow, ImgList, PairSplitter, PopupNotifier, ToolWin,\n"
    "  IniPropStorage, XMLPropStorage, DB, DBCtrls, DBGrids, DBActns";

// The package file of the LCL's own registering unit.
const char* const kLclPackage = "lcl/lclbase.lpk";

// A package that Lazarus ships as sources alone (the IDE's BuildIntf, which the property editors
// of TAChart and the RTTI controls need; VirtualTreeView; LazReport): compiled once, before the
// packages that use it, as Lazarus compiles it (its own package options, debug information, so
// that the compiled units that use it match), into a folder of its own. `mainUnit` is the
// package's main unit, which uses all its units; `needs` the source packages it needs built.
struct SourcePackage {
  const char* name;
  const char* mainUnit;
  std::vector<const char*> folders;   // -Fu, under the Lazarus folder
  std::vector<const char*> includes;  // -Fi
  std::vector<const char*> options;
  std::vector<const char*> needs = {};
};
// Lazarus compiles a package in mode objfpc with C operators, goto, ansistrings and inline
// (-MObjFPC -Scghi) unless its file says otherwise; VirtualTreeView asks for macros.
const SourcePackage kSourcePackages[] = {
    {"BuildIntf", "buildintf", {"components/buildintf"}, {}, {"-g"}},
    {"LCLExtensions", "lclextensions_package", {"components/lclextensions"}, {"components/lclextensions/include/{W}"},
     {"-g", "-MObjFPC", "-Scghi"}},
    {"VirtualTreeView", "laz.virtualtreeview_package",
     {"components/virtualtreeview", "components/virtualtreeview/units/{W}"},
     {"components/virtualtreeview/include/intf/{W}", "components/virtualtreeview/units",
      "components/virtualtreeview/include/intf"},
     {"-g", "-MObjFPC", "-Scghi", "-Sm"},
     {"BuildIntf", "LCLExtensions"}},
    {"FreeType", "freetypelaz", {"components/freetype"}, {}, {"-g", "-MObjFPC", "-Scghi"}},
    {"LazReport", "lazreport", {"components/lazreport/source"}, {}, {"-g", "-MObjFPC", "-Scghi"},
     {"BuildIntf", "FreeType"}},
};

// The component packages that come with Lazarus (and the FCL's data sets, which Lazarus's
// packages of the same names register): the folders of their compiled units under the Lazarus
// folder ({T}: the target, {W}: the widgetset; none for the FCL's own, which Free Pascal finds
// itself), and the units that define their component classes. The round trip uses those whose
// units are there and compile; the generated code finds their classes as the LCL's. `sources`
// names the source packages (kSourcePackages) it needs built; `design` the folders of the
// design-time units and `lpks` the package files whose registering units the class facts
// program calls, so that it meets the classes the package registers.
struct Package {
  const char* name;
  std::vector<const char*> folders;
  const char* units;
  std::vector<const char*> sources = {};
  std::vector<const char*> design = {};
  std::vector<const char*> lpks = {};
};
const Package kPackages[] = {
    {"VirtualTreeView",
     {"components/ideintf/units/{T}/{W}", "components/lazcontrols/lib/{T}/{W}"},
     "laz.VirtualTrees, laz.VTHeaderPopup",
     {"BuildIntf", "LCLExtensions", "VirtualTreeView"},
     {},
     {"components/virtualtreeview/laz.virtualtreeview_package.lpk"}},
    {"LazReport",
     {"components/synedit/units/{T}/{W}", "components/printers/lib/{T}/{W}", "components/cairocanvas/lib/{T}/{W}",
      "components/ideintf/units/{T}/{W}", "components/lazcontrols/lib/{T}/{W}"},
     "LR_Class, LR_DBSet, LR_DSet, LR_BarC, LR_RRect, LR_Shape, LR_ChBox, LR_E_TXT, LR_E_HTM, LR_E_CSV,\n"
     "  LR_PGrid, LR_Desgn, LR_View, LR_CrossTab",
     {"BuildIntf", "FreeType", "LazReport"},
     {},
     {"components/lazreport/source/lazreport.lpk"}},
    {"SynEdit", {"components/synedit/units/{T}/{W}"},
     "SynEdit, SynMemo, SynEditSearch, SynEditRegexSearch, SynEditMiscClasses, SynEditMouseCmds,\n"
     "  SynEditKeyCmds, SynEditTypes, SynEditMarkupSpecialLine, SynGutterBase, SynGutter,\n"
     "  SynGutterLineNumber, SynGutterChanges, SynGutterCodeFolding, SynGutterMarks, SynGutterLineOverview,\n"
     "  SynCompletion, SynEditAutoComplete, SynMacroRecorder, SynExportHTML, SynPluginSyncroEdit,\n"
     "  SynHighlighterPas, SynHighlighterXML, SynHighlighterCpp, SynHighlighterSQL, SynHighlighterHTML,\n"
     "  SynHighlighterJava, SynHighlighterJScript, SynHighlighterPython, SynHighlighterPerl, SynHighlighterPHP,\n"
     "  SynHighlighterCss, SynHighlighterIni, SynHighlighterBat, SynHighlighterUNIXShellScript,\n"
     "  SynHighlighterTeX, SynHighlighterVB, SynHighlighterDiff, SynHighlighterLFM, SynHighlighterPo,\n"
     "  SynHighlighterAny, SynHighlighterMulti",
     {},
     {"components/synedit/design/units/{T}/{W}", "components/ideintf/units/{T}/{W}",
      "components/lazcontrols/lib/{T}/{W}"},
     {"components/synedit/design/syneditdsgn.lpk"}},
    {"TAChart",
     {"components/tachart/lib/{T}/{W}", "components/ideintf/units/{T}/{W}", "components/lazcontrols/lib/{T}/{W}"},
     "TAGraph, TASeries, TAFuncSeries, TAMultiSeries, TARadialSeries, TAExpressionSeries, TASources,\n"
     "  TAIntervalSources, TADbSource, TATools, TAChartListbox, TALegendPanel, TANavigation, TAChartExtentLink,\n"
     "  TAChartImageList, TAChartCombos",
     {"BuildIntf"},
     {},
     {"components/tachart/tachartlazaruspkg.lpk"}},
    {"Printers",
     {"components/printers/lib/{T}/{W}", "components/cairocanvas/lib/{T}/{W}"},
     "PrintersDlgs",
     {},
     {},
     {"components/printers/printer4lazarus.lpk"}},
    {"DateTimeCtrls",
     {"components/datetimectrls/lib/{T}/{W}"},
     "DateTimePicker, DBDateTimePicker",
     {},
     {"components/datetimectrls/design/lib/{T}/{W}", "components/ideintf/units/{T}/{W}",
      "components/lazcontrols/lib/{T}/{W}"},
     {"components/datetimectrls/design/datetimectrlsdsgn.lpk"}},
    {"LazControls",
     {"components/lazcontrols/lib/{T}/{W}"},
     "CheckBoxThemed, DividerBevel, ExtendedNotebook, ExtendedTabControls, ListFilterEdit, ListViewFilterEdit,\n"
     "  TreeFilterEdit, LvlGraphCtrl, ShortPathEdit, SpinEx",
     {},
     {"components/lazcontrols/design/lib/{T}/{W}", "components/ideintf/units/{T}/{W}"},
     {"components/lazcontrols/design/lazcontroldsgn.lpk"}},
    {"TurboPower IPro",
     {"components/turbopower_ipro/units/{T}/{W}", "components/printers/lib/{T}/{W}",
      "components/cairocanvas/lib/{T}/{W}"},
     "IpHtml, IpFileBroker, IpHttpBroker",
     {},
     {},
     {"components/turbopower_ipro/turbopoweripro.lpk"}},
    {"RTTI controls",
     {"components/rtticontrols/lib/{T}/{W}", "components/ideintf/units/{T}/{W}", "components/lazcontrols/lib/{T}/{W}"},
     "RTTICtrls, RTTIGrids",
     {"BuildIntf"},
     {},
     {"components/rtticontrols/runtimetypeinfocontrols.lpk"}},
    {"SQLdb",
     {"components/sqldb/lib/{T}/{W}"},
     "SQLDB, SQLite3Conn, PQConnection, IBConnection, MySQL57Conn, ODBCConn",
     {},
     {"components/sqldb/lib/{T}/{W}", "components/ideintf/units/{T}/{W}", "components/lazcontrols/lib/{T}/{W}",
      "components/codetools/units/{T}"},
     {"components/sqldb/sqldblaz.lpk"}},
    {"TDbf",
     {},
     "Dbf",
     {},
     {"components/tdbf/lib/{T}/{W}", "components/ideintf/units/{T}/{W}", "components/lazcontrols/lib/{T}/{W}"},
     {"components/tdbf/dbflaz.lpk"}},
    {"MemDS",
     {},
     "MemDS, BufDataset, SdfData",
     {},
     {"components/memds/lib/{T}/{W}", "components/sdf/lib/{T}/{W}", "components/ideintf/units/{T}/{W}",
      "components/lazcontrols/lib/{T}/{W}"},
     {"components/memds/memdslaz.lpk", "components/sdf/sdflaz.lpk"}},
};

[[noreturn]] void Missing(const std::string& what) { throw std::runtime_error(what); }

// Below this much room a folder's disk counts as full: the compiler and the programs write
// tens of megabytes, and fail on a full disk as though the code were wrong.
constexpr std::uintmax_t kLeastRoom = 64u << 20;

std::string Expanded(std::string path, const std::string& target) {
  for (const auto& [key, value] : {std::pair{std::string("{T}"), target}, std::pair{std::string("{W}"), std::string("gtk2")}})
    for (std::size_t at; (at = path.find(key)) != std::string::npos;) path.replace(at, key.size(), value);
  return path;
}

void AddOnce(std::vector<std::string>& paths, const std::string& path) {
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

std::string FatalOf(const std::string& compilerOutput) {
  const std::size_t fatal = compilerOutput.find("Fatal: ");
  if (fatal == std::string::npos) return {};
  return ": " + compilerOutput.substr(fatal + 7, compilerOutput.find('\n', fatal) - fatal - 7);
}

// The source packages built, in the order of kSourcePackages (each after those it needs), into
// folders under `work`: the folder of each built, or why it was not.
struct BuiltSources {
  std::map<std::string, std::string> folders;
  std::map<std::string, std::string> failures;
};

BuiltSources BuildSources(const Toolchain& tools, const fs::path& work) {
  BuiltSources built;
  // The installed units the sources use: those of every package.
  std::vector<std::string> installed = tools.unitPaths;
  for (const Package& package : kPackages)
    for (const std::string folder : package.folders) AddOnce(installed, (tools.lazarus / Expanded(folder, tools.target)).string());
  for (const SourcePackage& source : kSourcePackages) {
    std::string failure;
    std::vector<std::string> needed;
    for (const std::string need : source.needs) {
      if (built.failures.count(need)) failure = need + " is not built";
      else needed.push_back(built.folders[need]);
    }
    std::vector<std::string> folders, includes;
    for (const std::string folder : source.folders) folders.push_back((tools.lazarus / Expanded(folder, tools.target)).string());
    for (const std::string folder : source.includes) includes.push_back((tools.lazarus / Expanded(folder, tools.target)).string());
    for (const auto& folder : folders)
      if (!fs::is_directory(folder)) failure = "not installed";
    if (!failure.empty()) {
      built.failures[source.name] = failure;
      continue;
    }
    const fs::path dir = work / "sources" / source.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(dir / "build.pas", std::string("program build;\n\nuses\n  Interfaces, ") + source.mainUnit + ";\n\nbegin\nend.\n");
    std::vector<std::string> args(source.options.begin(), source.options.end());
    for (const std::string& arg : {std::string("-dLCLgtk2"), "-FU" + dir.string(), "-FE" + dir.string()})
      args.push_back(arg);
    for (const auto& path : installed) args.push_back("-Fu" + path);
    for (const auto& path : needed) args.push_back("-Fu" + path);
    for (const auto& path : folders) args.push_back("-Fu" + path);
    for (const auto& path : includes) args.push_back("-Fi" + path);
    args.push_back((dir / "build.pas").string());
    const auto compiled = RunProcess(tools.fpc, args, dir.string(), (dir / "compile.out").string(),
                                     (dir / "compile.err").string(), kCompileSeconds);
    RemoveFiles(dir, {"build", "build.o", "build.or"});
    if (compiled.exitCode != 0) {
      built.failures[source.name] = "its sources do not compile" + FatalOf(ReadFile(dir / "compile.out"));
      continue;
    }
    built.folders[source.name] = dir.string();
  }
  return built;
}

// The packages of kPackages whose folders are under the Lazarus folder and whose units compile,
// each checked by a program of its own in a folder under `work`: their folders go to the unit
// paths and their units into the uses clause, before the LCL's, so that a name both have keeps
// the LCL's meaning.
// The units the class facts name for the classes `package` registers that its uses clause
// `units` does not name, each followed by ",\n  ".
std::string UnitsOfRegisteredClasses(const std::string& facts, std::string package, const std::string& units) {
  std::replace(package.begin(), package.end(), ' ', '_');
  auto lowered = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
  };
  std::set<std::string> named;
  std::istringstream list(lowered(units));
  for (std::string unit; std::getline(list, unit, ',');) {
    unit.erase(0, unit.find_first_not_of(" \n"));
    unit.erase(unit.find_last_not_of(" \n") + 1);
    named.insert(unit);
  }
  std::string more;
  std::istringstream lines(facts);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("class ", 0) != 0) continue;
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    for (std::size_t i = 4; i + 1 < word.size(); ++i)
      if (word[i] == "registered" && word[i + 1] == package && named.insert(lowered(word[3])).second)
        more += word[3] + ",\n  ";
  }
  return more;
}

void AddPackages(Toolchain& tools, const fs::path& work, const std::string& facts) {
  const BuiltSources built = BuildSources(tools, work);
  const std::size_t count = std::size(kPackages);
  // The uses clause of each package: its own units, and those declaring the classes it registers.
  std::vector<std::string> uses(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string more = UnitsOfRegisteredClasses(facts, kPackages[i].name, kPackages[i].units);
    uses[i] = more.empty() ? std::string(kPackages[i].units) : more + kPackages[i].units;
  }
  std::vector<std::vector<std::string>> folders(count);
  std::vector<std::string> failure(count);
  Threads checks;
  for (std::size_t i = 0; i < count; ++i) {
    const Package& package = kPackages[i];
    for (const std::string folder : package.folders) {
      const fs::path path = tools.lazarus / Expanded(folder, tools.target);
      folders[i].push_back(path.string());
      if (!fs::is_directory(path)) failure[i] = "not installed";
    }
    for (const std::string source : package.sources) {
      if (const auto found = built.failures.find(source); found != built.failures.end())
        failure[i] = source + ": " + found->second;
      else
        folders[i].push_back(built.folders.at(source));
    }
    if (!failure[i].empty()) continue;
    checks.Start([&, i] {
      const fs::path dir = work / ("package" + std::to_string(i));
      fs::remove_all(dir);
      fs::create_directories(dir);
      WriteFile(dir / "check.pas", std::string("program check;\n\n{$mode delphi}{$H+}\n\nuses\n  Interfaces, ") +
                                       uses[i] + ";\n\nbegin\nend.\n");
      Toolchain with = tools;
      with.unitPaths.insert(with.unitPaths.end(), folders[i].begin(), folders[i].end());
      auto args = CompilerArguments(with, dir);
      args.push_back((dir / "check.pas").string());
      const auto compiled = RunProcess(tools.fpc, args, dir.string(), (dir / "compile.out").string(),
                                       (dir / "compile.err").string(), kCompileSeconds);
      // The check's own program has told what it had to.
      RemoveFiles(dir, {"check", "check.o", "check.or"});
      if (compiled.exitCode != 0)
        failure[i] = "its units do not compile" + FatalOf(ReadFile(dir / "compile.out"));
    });
  }
  checks.Join();
  std::string units;
  for (std::size_t i = 0; i < count; ++i) {
    const Package& package = kPackages[i];
    if (!failure[i].empty()) {
      tools.missing.push_back(std::string(package.name) + " (" + failure[i] + ")");
      continue;
    }
    tools.packages.push_back(package.name);
    for (const auto& folder : folders[i]) AddOnce(tools.unitPaths, folder);
    units += uses[i] + ",\n  ";
    for (const std::string folder : package.design)
      AddOnce(tools.designPaths, (tools.lazarus / Expanded(folder, tools.target)).string());
    std::vector<std::string> registering;
    for (const std::string lpk : package.lpks)
      for (const auto& unit : RegisteringUnits(ReadFile(tools.lazarus / lpk))) registering.push_back(unit);
    tools.registering.emplace_back(package.name, std::move(registering));
  }
  tools.uses = "  Interfaces,\n  " + units + kLclUnits + ",\n  ";
  // The design-time units use the IDE's interfaces, which need BuildIntf.
  for (const auto& [name, folder] : built.folders) AddOnce(tools.designPaths, folder);
}

}  // namespace

Toolchain FindToolchain(const fs::path& work, const fs::path& peerUnits, const std::string& facts) {
  Toolchain tools;
  tools.fpc = FindProgram("fpc");
  if (tools.fpc.empty()) Missing("Free Pascal (fpc) is not installed: run scripts/install-deps");
  fs::create_directories(work);
  RunProcess(tools.fpc, {"-iTP"}, "", (work / "cpu").string(), (work / "cpu.err").string(), 60);
  RunProcess(tools.fpc, {"-iTO"}, "", (work / "os").string(), (work / "os.err").string(), 60);
  tools.target = FirstLine(ReadFile(work / "cpu")) + "-" + FirstLine(ReadFile(work / "os"));

  std::vector<fs::path> lazarus;
  if (fs::is_directory("/usr/lib/lazarus"))
    for (const auto& entry : fs::directory_iterator("/usr/lib/lazarus"))
      if (fs::is_directory(entry.path() / "lcl" / "units" / tools.target / "gtk2") && !fs::is_symlink(entry.path()))
        lazarus.push_back(entry.path());
  if (lazarus.empty()) Missing("the LCL with its gtk2 widgetset (lcl-gtk2) is not installed: run scripts/install-deps");
  std::sort(lazarus.begin(), lazarus.end());
  tools.lazarus = lazarus.back();
  const fs::path& lcl = tools.lazarus;
  tools.unitPaths = {(lcl / "lcl/units" / tools.target / "gtk2").string(), (lcl / "lcl/units" / tools.target).string(),
                     (lcl / "components/lazutils/lib" / tools.target).string(),
                     (lcl / "packager/units" / tools.target).string()};
  tools.peerUnits = peerUnits;
  tools.registering.emplace_back("LCL", RegisteringUnits(ReadFile(lcl / kLclPackage)));
  AddPackages(tools, work, facts);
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

std::vector<std::string> RegisteringUnits(const std::string& lpk) {
  // Each file of the package is an <Item> (<Item1>, <Item2> in older files) holding its
  // <Filename>, its <UnitName> and, for a unit with a Register procedure, <HasRegisterProc
  // Value="True"/>.
  std::vector<std::string> units;
  auto valueOf = [](const std::string& item, const std::string& tag) -> std::string {
    const std::size_t at = item.find("<" + tag + " Value=\"");
    if (at == std::string::npos) return {};
    const std::size_t start = at + tag.size() + 9;
    return item.substr(start, item.find('"', start) - start);
  };
  for (std::size_t at = lpk.find("<Item"); at != std::string::npos; at = lpk.find("<Item", at + 1)) {
    const std::size_t end = lpk.find("</Item", at);
    if (end == std::string::npos) break;
    const std::string item = lpk.substr(at, end - at);
    if (item.find("<HasRegisterProc Value=\"True\"") == std::string::npos) continue;
    std::string unit = valueOf(item, "UnitName");
    if (unit.empty()) {
      unit = valueOf(item, "Filename");
      unit = unit.substr(unit.rfind('/') + 1);
      unit = unit.substr(0, unit.rfind('.'));
    }
    if (!unit.empty()) units.push_back(unit);
  }
  return units;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CheckRoom(const fs::path& folder) {
  fs::path there = folder;
  std::error_code error;
  while (!fs::exists(there, error) && there.has_relative_path()) there = there.parent_path();
  const auto room = fs::space(there, error);
  if (!error && room.available < kLeastRoom)
    throw fs::filesystem_error("fewer than " + std::to_string(kLeastRoom >> 20) + " MB are free on its disk",
                               folder, std::make_error_code(std::errc::no_space_on_device));
}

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

void RemoveFiles(const fs::path& dir, std::initializer_list<const char*> names) {
  std::error_code ignored;
  for (const char* name : names) fs::remove(dir / name, ignored);
}

void RemoveObjects(const fs::path& dir, const std::string& program) {
  std::error_code ignored;
  for (const char* extension : {".o", ".or"}) fs::remove(dir / (program + extension), ignored);
}

ProcessResult RunOnDisplay(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                           const std::string& out, const std::string& err, int seconds) {
  for (int attempt = 1;; ++attempt) {
    const auto ran = RunProcess(program, args, dir, out, err, seconds);
    if (ran.exitCode == 0 || attempt == 5 || ReadFile(err).find("cannot open display") == std::string::npos) return ran;
    std::this_thread::sleep_for(std::chrono::milliseconds(500 * attempt));
  }
}

}  // namespace quarlin::roundtrip
