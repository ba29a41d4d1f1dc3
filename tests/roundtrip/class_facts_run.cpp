#include "roundtrip/class_facts_run.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quarlin::roundtrip {

namespace {

// A measurement that takes longer is taken for hung (a dialog waiting for an answer) and ended;
// its step counts as crashed.
constexpr int kMeasureSeconds = 120;

const char* const kHeader =
    "# The component classes of the LCL and of the packages the round trip uses, as their RTTI\n"
    "# tells them and as instances of them measure; made by facts/class_facts.pas (make class-facts),\n"
    "# described in facts/README.md. Do not edit: make class-facts writes it anew.\n";

// The main program: the LCL's registering unit and those of the packages, each called for its
// package, then the facts unit's work.
std::string MainProgram(const Toolchain& tools) {
  std::string uses = "  Interfaces, Classes, Forms, ide_stand_in, class_facts";
  std::string calls;
  std::set<std::string> seen;
  for (const auto& [package, units] : tools.registering) {
    calls += "  BeginPackage('" + package + "');\n";
    for (const auto& unit : units) {
      std::string lowered = unit;
      std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
      if (!seen.insert(lowered).second) continue;
      uses += ",\n  " + unit;
      calls += "  CallRegister('" + unit + "', @" + unit + ".Register);\n";
    }
  }
  return "program class_facts_main;\n\n{$mode objfpc}{$H+}\n\nuses\n" + uses + ";\n\nbegin\n" + calls +
         "  AddRoot(TForm);\n  AddRoot(TDataModule);\n  RunClassFacts;\nend.\n";
}

// Records of a facts text by their keys ("class TButton", "enum TAlign"), each its lines.
struct Records {
  std::vector<std::string> head;  // "library" and "package" lines
  std::map<std::string, std::vector<std::string>> byKey;
};

std::string KeyOf(const std::string& line) {
  const std::size_t first = line.find(' ');
  if (first == std::string::npos) return line;
  const std::size_t second = line.find(' ', first + 1);
  if (line.rfind("constant ", 0) == 0) return line;
  return line.substr(0, second);
}

void ReadRecords(const std::vector<std::string>& lines, Records& records, bool keepFirst) {
  std::vector<std::string>* open = nullptr;
  std::vector<std::string> ignored;
  for (const auto& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == ' ') {
      if (open) open->push_back(line);
      continue;
    }
    if (line.rfind("library ", 0) == 0 || line.rfind("package ", 0) == 0) {
      records.head.push_back(line);
      open = nullptr;
      continue;
    }
    const std::string key = KeyOf(line);
    if (keepFirst && records.byKey.count(key)) {
      ignored.clear();
      open = &ignored;
      continue;
    }
    open = &records.byKey[key];
    open->clear();
    open->push_back(line);
  }
}

// The length of the value that begins `text`: up to the first blank outside quotes.
std::size_t ValueLength(std::string_view text) {
  bool quoted = false;
  std::size_t i = 0;
  for (; i < text.size() && (quoted || text[i] != ' '); ++i)
    if (text[i] == '\'') quoted = !quoted;
  return i;
}

// A class's measured lines with each "sets P changes A B" given the values the changed paths
// have once loaded ("A=False"), from its "value" lines, so that a reader of the file knows what
// to give back.
std::vector<std::string> WithLoadedValues(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> loaded;
  constexpr std::string_view kValue = "  value ";
  for (const auto& line : lines) {
    if (line.rfind(kValue, 0) != 0) continue;
    std::string_view rest = std::string_view(line).substr(kValue.size());
    const std::string path(rest.substr(0, rest.find(' ')));
    rest.remove_prefix(std::min(rest.size(), path.size() + 1));
    std::string value(rest.substr(0, ValueLength(rest)));
    rest.remove_prefix(value.size());
    if (rest.rfind(" loaded ", 0) == 0) value = std::string(rest.substr(8, ValueLength(rest.substr(8))));
    if (value != "varies") loaded[path] = value;
  }
  std::vector<std::string> result;
  constexpr std::string_view kChanges = " changes ";
  for (const auto& line : lines) {
    const std::size_t at = line.find(kChanges);
    if (line.rfind("  sets ", 0) != 0 || at == std::string::npos) {
      result.push_back(line);
      continue;
    }
    std::string rewritten = line.substr(0, at + kChanges.size() - 1);
    std::istringstream paths(line.substr(at + kChanges.size()));
    for (std::string path; paths >> path;) {
      rewritten += " " + path;
      if (const auto found = loaded.find(path); found != loaded.end()) rewritten += "=" + found->second;
    }
    result.push_back(rewritten);
  }
  return result;
}

// The units a program names, each once: those of the round trip's programs first, then those
// added; System, which every program uses without naming it, never.
struct ProgramUnits {
  explicit ProgramUnits(const Toolchain& tools) {
    std::istringstream uses(tools.uses);
    for (std::string unit; std::getline(uses, unit, ',');) {
      unit.erase(0, unit.find_first_not_of(" \n"));
      unit.erase(unit.find_last_not_of(" \n") + 1);
      if (!unit.empty()) Add(unit);
    }
  }
  void Add(const std::string& unit) {
    std::string lowered = unit;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
    if (seen.insert(lowered).second) units.push_back(unit);
  }
  std::vector<std::string> units;
  std::set<std::string> seen{"system"};
};

// The head of the program `name` in `mode`, through the uses clause of `units`.
std::string ProgramHead(const std::string& name, const char* mode, const std::vector<std::string>& units) {
  std::string program = "program " + name + ";\n\n{$mode " + mode + "}{$H+}\n\nuses\n";
  for (std::size_t i = 0; i < units.size(); ++i) program += "  " + units[i] + (i + 1 < units.size() ? ",\n" : ";\n");
  return program;
}

// The lines of the program `name`, written to `dir` and compiled there, that the compiler finds
// an error on. Throws when the program fails otherwise, or on a line not among those `meant`
// (the program was not written as it was meant to be), naming what it finds (`finds`).
std::set<int> FailedLines(const Toolchain& tools, const fs::path& dir, const std::string& name,
                          const std::string& program, const std::set<int>& meant, const std::string& finds) {
  const fs::path source = dir / (name + ".pas");
  WriteFile(source, program);
  Toolchain with = tools;
  with.unitPaths.insert(with.unitPaths.end(), tools.designPaths.begin(), tools.designPaths.end());
  auto args = CompilerArguments(with, dir);
  args.push_back("-Se100000");
  args.push_back(source.string());
  RunProcess(tools.fpc, args, dir.string(), (dir / "compile.out").string(), (dir / "compile.err").string(),
             kCompileSeconds);
  RemoveObjects(dir, name);
  const std::string out = ReadFile(dir / "compile.out");
  if (out.find("Fatal: ") != std::string::npos && out.find("Fatal: There were") == std::string::npos)
    throw std::runtime_error("the program that finds " + finds + " did not compile:\n" + out);
  std::set<int> failed;
  const std::string at = name + ".pas(";
  for (const auto& message : Lines(out)) {
    const std::size_t open = message.find(at);
    if (open == std::string::npos || message.find(" Error: ") == std::string::npos) continue;
    const int line = std::atoi(message.c_str() + open + at.size());
    if (!meant.count(line))
      throw std::runtime_error("the program that finds " + finds + " fails where it was not meant to:\n" + message);
    failed.insert(line);
  }
  return failed;
}

// The values among those of `enumerations` (each its type, unit and values) that a program using
// `units` in that order does not take for their own type: a later unit declares the name again.
std::set<std::pair<std::string, std::string>> Shadowed(const Toolchain& tools, const fs::path& dir,
                                                       const std::vector<std::string>& units,
                                                       const std::vector<std::vector<std::string>>& enumerations) {
  fs::create_directories(dir);
  std::string program = ProgramHead("shadowed", "delphi", units);
  std::map<int, std::size_t> typeLines;                            // a variable's line, its enumeration
  std::map<int, std::pair<std::size_t, std::string>> valueLines;  // a value's line, its enumeration
  int line = 0;
  for (const char c : program) line += c == '\n';
  program += "\nvar\n";
  line += 2;
  for (std::size_t e = 0; e < enumerations.size(); ++e) {
    program += "  V" + std::to_string(e) + ": " + enumerations[e][1] + "." + enumerations[e][0] + ";\n";
    typeLines[++line] = e;
  }
  program += "\nbegin\n";
  line += 2;
  for (std::size_t e = 0; e < enumerations.size(); ++e)
    for (std::size_t v = 2; v < enumerations[e].size(); ++v) {
      program += "  V" + std::to_string(e) + " := " + enumerations[e][v] + ";\n";
      valueLines[++line] = {e, enumerations[e][v]};
    }
  program += "end.\n";
  std::set<int> meant;
  for (const auto& [at, e] : typeLines) meant.insert(at);
  for (const auto& [at, value] : valueLines) meant.insert(at);
  const std::set<int> failed =
      FailedLines(tools, dir, "shadowed", program, meant, "the values other units declare too");
  std::set<std::size_t> unnamed;  // types the program cannot name (declared inside a class)
  for (const auto& [at, e] : typeLines)
    if (failed.count(at)) unnamed.insert(e);
  std::set<std::pair<std::string, std::string>> shadowed;
  for (const auto& [at, value] : valueLines)
    if (failed.count(at) && !unnamed.count(value.first)) shadowed.insert({enumerations[value.first][0], value.second});
  return shadowed;
}

// The facts with an "ambiguous TYPE VALUE..." line after each enumeration some of whose values
// another unit of the library declares too: a program using the units of the round trip and
// those of every enumeration, in their order and the other way round, takes such a value for
// another type's in one of the two.
std::string WithAmbiguousValues(const Toolchain& tools, const fs::path& dir, const std::string& facts) {
  std::vector<std::vector<std::string>> enumerations;
  ProgramUnits uses(tools);
  for (const auto& line : Lines(facts)) {
    if (line.rfind("enum ", 0) != 0) continue;
    std::istringstream words(line.substr(5));
    std::vector<std::string> enumeration;
    for (std::string word; words >> word;) enumeration.push_back(word);
    // One declared in a set's declaration alone has no name a program can use.
    if (enumeration.size() < 3 || enumeration[0][0] == '(') continue;
    uses.Add(enumeration[1]);
    enumerations.push_back(std::move(enumeration));
  }
  auto ambiguous = Shadowed(tools, dir / "forwards", uses.units, enumerations);
  // Interfaces stays first, as a program needs it there.
  std::reverse(uses.units.begin() + 1, uses.units.end());
  for (const auto& found : Shadowed(tools, dir / "backwards", uses.units, enumerations)) ambiguous.insert(found);
  std::string text;
  for (const auto& line : Lines(facts)) {
    text += line + "\n";
    if (line.rfind("enum ", 0) != 0) continue;
    const std::string type = line.substr(5, line.find(' ', 5) - 5);
    std::string values;
    for (auto at = ambiguous.lower_bound({type, ""}); at != ambiguous.end() && at->first == type; ++at)
      values += " " + at->second;
    if (!values.empty()) text += "ambiguous " + type + values + "\n";
  }
  return text;
}

// The facts with " cast" after each "items PATH CLASS" line whose collection's Add is declared
// to give a TCollectionItem: code that sets the item's own properties names its class, which a
// program compiled with every such collection tells, the item's class assigned the Add's result
// and, where that fails, its result cast to the class. Items whose class or owner a program
// cannot name (a class declared inside another's private part) are left as they are.
std::string WithUntypedAdds(const Toolchain& tools, const fs::path& dir, const std::string& facts) {
  struct Collection {
    std::string owner, path, item;
    std::size_t line;  // of the facts
  };
  std::map<std::string, std::string> unitOf;
  std::vector<Collection> collections;
  const std::vector<std::string> lines = Lines(facts);
  std::string owner;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream words(lines[i]);
    std::string first, name, parent, unit;
    words >> first >> name;
    if (lines[i].rfind("class ", 0) == 0) {
      words >> parent >> unit;
      unitOf[name] = unit;
      owner = name;
    } else if (lines[i].rfind("  items ", 0) == 0) {
      std::string item;
      words >> item;
      collections.push_back({owner, name, item, i});
    }
  }
  ProgramUnits uses(tools);
  for (const Collection& collection : collections)
    for (const std::string* name : {&collection.owner, &collection.item})
      if (const auto found = unitOf.find(*name); found != unitOf.end()) uses.Add(found->second);
  fs::create_directories(dir);
  std::string program = ProgramHead("adds", "objfpc", uses.units);
  int line = 0;
  for (const char c : program) line += c == '\n';
  // Each collection's lines: its owner's variable, its item's, the item assigned, then cast.
  std::vector<int> first(collections.size());
  program += "\nvar\n";
  line += 2;
  for (std::size_t c = 0; c < collections.size(); ++c) {
    first[c] = line + 1;
    program += "  O" + std::to_string(c) + ": " + collections[c].owner + ";\n";
    program += "  I" + std::to_string(c) + ": " + collections[c].item + ";\n";
    line += 2;
  }
  program += "\nbegin\n";
  line += 2;
  std::vector<int> assigned(collections.size());
  for (std::size_t c = 0; c < collections.size(); ++c) {
    const std::string o = "O" + std::to_string(c), it = "I" + std::to_string(c);
    assigned[c] = line + 1;
    program += "  " + it + " := " + o + "." + collections[c].path + ".Add;\n";
    program += "  " + it + " := " + collections[c].item + "(" + o + "." + collections[c].path + ".Add);\n";
    line += 2;
  }
  program += "end.\n";
  std::set<int> meant;
  for (std::size_t c = 0; c < collections.size(); ++c)
    meant.insert({first[c], first[c] + 1, assigned[c], assigned[c] + 1});
  const std::set<int> failed =
      FailedLines(tools, dir, "adds", program, meant, "the collections whose Add gives a TCollectionItem");
  std::set<std::size_t> cast;
  for (std::size_t c = 0; c < collections.size(); ++c)
    if (!failed.count(first[c]) && !failed.count(first[c] + 1) && failed.count(assigned[c]) &&
        !failed.count(assigned[c] + 1))
      cast.insert(collections[c].line);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (cast.count(i) ? " cast\n" : "\n");
  return text;
}

}  // namespace

std::string JoinClassFacts(const std::string& staticFacts,
                           const std::vector<std::pair<std::string, std::string>>& journals) {
  Records records;
  ReadRecords(Lines(staticFacts), records, false);
  std::map<std::string, std::vector<std::string>> measured;
  for (const auto& [name, journal] : journals) {
    std::vector<std::string> extra;
    for (const auto& line : Lines(journal)) {
      if (line.rfind("+ ", 0) == 0) extra.push_back(line.substr(2));
      else if (line.rfind("  ", 0) == 0) measured[name].push_back(line);
    }
    ReadRecords(extra, records, true);
  }
  // How many classes each package registered.
  std::map<std::string, int> registered;
  for (const auto& [key, lines] : records.byKey) {
    if (key.rfind("class ", 0) != 0) continue;
    const std::size_t at = lines[0].find(" registered ");
    if (at == std::string::npos) continue;
    const std::string rest = lines[0].substr(at + 12);
    ++registered[rest.substr(0, rest.find(' '))];
  }
  std::string text = kHeader;
  for (const auto& line : records.head) {
    if (line.rfind("package ", 0) == 0) text += line + " " + std::to_string(registered[line.substr(8)]) + "\n";
    else text += line + "\n";
  }
  for (const char* kind : {"enum ", "set ", "constant ", "class "})
    for (const auto& [key, lines] : records.byKey) {
      if (key.rfind(kind, 0) != 0) continue;
      for (const auto& line : lines) text += line + "\n";
      if (std::string(kind) == "class ")
        if (const auto found = measured.find(key.substr(6)); found != measured.end())
          for (const auto& line : WithLoadedValues(found->second)) text += line + "\n";
    }
  return text;
}

std::string ClassFactsSummary(const std::string& facts) {
  if (facts.empty()) return {};
  int classes = 0, registered = 0;
  std::string packages;
  for (const auto& line : Lines(facts)) {
    if (line.rfind("class ", 0) == 0) {
      ++classes;
      if (line.find(" registered ") != std::string::npos) ++registered;
    } else if (line.rfind("package ", 0) == 0) {
      std::istringstream words(line.substr(8));
      std::string name, count;
      words >> name >> count;
      std::replace(name.begin(), name.end(), '_', ' ');
      packages += (packages.empty() ? "" : ", ") + name + " " + count;
    }
  }
  return "the class facts hold " + std::to_string(classes) + " classes, " + std::to_string(registered) +
         " of them registered by the packages (" + packages + ")\n";
}

namespace {
// The facts without what a step that crashed in either tells, in both: a setter of some widgets
// crashes the program now and then (a double free as the display answers), and may crash five
// times in a row one time and not the next.
std::vector<std::string> WithoutCrashedSteps(const std::vector<std::string>& lines,
                                             const std::set<std::pair<std::string, std::string>>& crashed) {
  std::vector<std::string> kept;
  std::string type;
  for (const auto& line : lines) {
    if (line.rfind("class ", 0) == 0) type = line.substr(6, line.find(' ', 6) - 6);
    bool dropped = line.rfind("  crashes ", 0) == 0;
    for (auto at = crashed.lower_bound({type, ""}); !dropped && at != crashed.end() && at->first == type; ++at) {
      const std::string& step = at->second;  // "sets PATH", "clear PATH"
      const std::string path = step.substr(step.find(' ') + 1);
      for (const std::string& kind : step.rfind("sets ", 0) == 0 ? std::vector<std::string>{"sets", "alike", "sized"}
                                                                 : std::vector<std::string>{"clear", "items"})
        dropped = dropped || line.rfind("  " + kind + " " + path + " ", 0) == 0 || line == "  " + kind + " " + path;
    }
    if (!dropped) kept.push_back(line);
  }
  return kept;
}

void NoteCrashed(const std::vector<std::string>& lines, std::set<std::pair<std::string, std::string>>& crashed) {
  std::string type;
  for (const auto& line : lines) {
    if (line.rfind("class ", 0) == 0) type = line.substr(6, line.find(' ', 6) - 6);
    if (line.rfind("  crashes ", 0) == 0) crashed.insert({type, line.substr(10)});
  }
}
}  // namespace

std::string FactsDifference(const std::string& made, const std::string& recorded, int count) {
  std::set<std::pair<std::string, std::string>> crashed;
  NoteCrashed(Lines(made), crashed);
  NoteCrashed(Lines(recorded), crashed);
  const auto a = WithoutCrashedSteps(Lines(made), crashed), b = WithoutCrashedSteps(Lines(recorded), crashed);
  std::string difference;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) && count > 0; ++i) {
    const std::string left = i < a.size() ? a[i] : "(nothing)", right = i < b.size() ? b[i] : "(nothing)";
    if (left == right) continue;
    difference += "line " + std::to_string(i + 1) + ": made " + left + ", recorded " + right + "\n";
    --count;
  }
  return difference;
}

std::string MakeClassFacts(const Toolchain& tools, const fs::path& factsUnit, const fs::path& work, unsigned jobs) {
  fs::remove_all(work);
  fs::create_directories(work / "journals");
  auto file = [&](const std::string& name) { return (work / name).string(); };
  WriteFile(work / "class_facts_main.pas", MainProgram(tools));
  Toolchain with = tools;
  with.unitPaths.insert(with.unitPaths.end(), tools.designPaths.begin(), tools.designPaths.end());
  auto args = CompilerArguments(with, work);
  args.push_back("-Fu" + factsUnit.parent_path().string());
  args.push_back(file("class_facts_main.pas"));
  const auto compiled =
      RunProcess(tools.fpc, args, work.string(), file("compile.out"), file("compile.err"), kCompileSeconds);
  RemoveObjects(work, "class_facts_main");
  if (compiled.exitCode != 0)
    throw std::runtime_error("the class facts program did not compile:\n" + ReadFile(work / "compile.out"));
  const std::string program = file("class_facts_main");
  // The programs run in the root folder, so that what an instance takes from the folder it is
  // made in (a file list's Directory) is the same wherever the work folder is.
  const auto listed = RunOnDisplay(program, {"list"}, "/", file("list.out"), file("list.err"));
  if (listed.exitCode != 0)
    throw std::runtime_error("the class facts program did not list its classes:\n" + ReadFile(work / "list.err"));
  const auto ran = RunOnDisplay(program, {"static", file("static.txt")}, "/", file("static.out"),
                                file("static.err"), kMeasureSeconds);
  if (ran.exitCode != 0)
    throw std::runtime_error("the class facts program did not write its static facts:\n" +
                             ReadFile(work / "static.err"));
  const std::vector<std::string> classes = Lines(ReadFile(work / "list.out"));

  std::vector<std::pair<std::string, std::string>> journals(classes.size());
  std::atomic<std::size_t> next{0};
  Threads threads;
  for (unsigned t = 0; t < std::max(1u, jobs); ++t)
    threads.Start([&] {
      for (std::size_t i; !threads.Stopped() && (i = next++) < classes.size();) {
        const std::string& name = classes[i];
        const fs::path journal = work / "journals" / (name + ".txt");
        const std::string out = (work / "journals" / (name + ".out")).string();
        const std::string err = (work / "journals" / (name + ".err")).string();
        // Each run goes on after the step that ended the one before; a run that adds nothing
        // crashes before its first step, and the class is given up.
        std::uintmax_t size = 0;
        for (;;) {
          const auto measured = RunOnDisplay(program, {"measure", name, journal.string()}, "/", out, err,
                                             kMeasureSeconds);
          if (measured.exitCode == 0) break;
          const std::uintmax_t now = fs::exists(journal) ? fs::file_size(journal) : 0;
          if (now == size) {
            WriteFile(journal, ReadFile(journal) + "  crashes measuring\n");
            break;
          }
          size = now;
        }
        journals[i] = {name, ReadFile(journal)};
      }
    });
  threads.Join();
  // The program is made again from its source by the next run; the journals tell what it found.
  fs::remove(program);
  return WithUntypedAdds(tools, work / "adds",
                         WithAmbiguousValues(tools, work / "ambiguity",
                                             JoinClassFacts(ReadFile(work / "static.txt"), journals)));
}

}  // namespace quarlin::roundtrip
