#include "batch/batch_plan.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>

#include "batch/output_file.h"
#include "batch/path_checks.h"
#include "files/file_access.h"
#include "files/utf8_path.h"
#include "generator/unit_names.h"
#include "generator/uses_import.h"
#include "support/errors.h"

namespace quarlin::cli {

namespace fs = std::filesystem;

std::string_view FolderPart(std::string_view path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\:");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

bool IsBatch(const CommandLine& command, const FileSystem& files) {
  if (command.inputs.size() != 1 || command.recursive || command.outDir) return true;
  return files.Status(command.inputs.front()).kind == FileKind::Folder;
}

namespace {

bool IsFormFileName(std::string_view name) {
  if (name.size() < 5 || name[name.size() - 4] != '.') return false;
  std::string extension(name.substr(name.size() - 3));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "dfm" || extension == "lfm";
}

// Beside its form, a result is NAME_rt.pas: NAME.pas is the form's own hand-written unit in
// every Delphi and Lazarus project. Under an output folder it is NAME.pas. A unit's is named so
// that it makes a unit name (ResultFileName).
std::string OutputName(const fs::path& input, const CommandLine& command, bool beside) {
  if (command.command == "text") return TextOf(input.stem()) + ".txt";
  return ResultFileName(TextOf(input.filename()), command.settings.mode == Mode::Unit, beside);
}

// What joins the names of a path: "/", and on Windows "\\" as well (the one a folder walk puts)
// and the ":" after a drive letter.
#ifdef _WIN32
bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }
// A path made from `base` is written as `base` is: with "/" when that has "/" and no "\\" (as
// scripts of the Unix-like shells of Windows write them), else with "\\".
char SeparatorOf(std::string_view base) {
  return base.find('/') != std::string_view::npos && base.find('\\') == std::string_view::npos ? '/' : '\\';
}
std::string InStyleOf(std::string made, std::string_view base) {
  if (SeparatorOf(base) == '/') std::replace(made.begin(), made.end(), '\\', '/');
  return made;
}
#else
bool IsSeparator(char c) { return c == '/'; }
char SeparatorOf(std::string_view) { return '/'; }
std::string InStyleOf(std::string made, std::string_view) { return made; }
#endif

// The order of std::filesystem::path, which compares paths name by name, for the paths of one
// folder walk, without taking them apart: they all begin with the walked folder and have single
// "/" between their names, so a "/" only has to sort before every other character.
bool NameByName(const BatchItem& a, const BatchItem& b) {
  const std::string& x = a.input;
  const std::string& y = b.input;
  const std::size_t common = std::min(x.size(), y.size());
  std::size_t at = 0;
  while (at < common && x[at] == y[at]) ++at;
  if (at == common) return x.size() < y.size();
  if (IsSeparator(x[at]) || IsSeparator(y[at])) return IsSeparator(x[at]);
  return static_cast<unsigned char>(x[at]) < static_cast<unsigned char>(y[at]);
}

// `folder / name`, normalised, for plain names. Normalising treats every plain name alike, so
// the folder's part is worked out once and kept for the next name in the same folder (the files
// of a folder come one after another).
class NormalInFolder {
 public:
  std::string operator()(const fs::path& folder, std::string_view name) {
    if (!known_ || folder.native() != folder_.native()) {
      folder_ = folder;
      known_ = true;
      prefix_ = TextOf((folder / "x").lexically_normal());
      prefix_.pop_back();
    }
    return prefix_ + std::string(name);
  }

 private:
  fs::path folder_;
  bool known_ = false;
  std::string prefix_;
};

// The reason a folder could not be listed, without the "Cannot open file PATH: " before it.
std::string ListingFailure(const EFOpenError& error, const std::string& folder) {
  const std::string told = error.what();
  const std::string before = std::string(EFOpenError(folder).what()) + ": ";
  return told.compare(0, before.size(), before) == 0 ? told.substr(before.size()) : told;
}

// Why a form file named after a Windows device is not read. Its results would be named after
// the device too (NAME_rt.pas, NAME.pas and NAME.svg are the same name to Windows), and are
// never written.
std::string DeviceFailure(const std::string& device) {
  return "the name stands for the device " + device + " on Windows; it is never opened as a form file";
}

// The form files below `root` (a folder), with a failure for each entry that cannot be read: a
// folder that cannot be listed, a form file's name that leads nowhere (a link in a loop).
// Links are followed to files, not to folders (each such link is told in `notes`); devices,
// FIFOs and sockets are left out.
void Walk(const std::string& root, const FileSystem& files, std::vector<BatchItem>& found, std::vector<std::string>& notes) {
  std::vector<std::string> folders{root};
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    std::vector<FolderEntry> entries;
    try {
      entries = files.ListFolder(folder);
    } catch (const EFOpenError& error) {
      const std::string reason = ListingFailure(error, folder);
      if (folder == root) throw UsageError("cannot walk '" + root + "': " + reason);
      found.push_back({folder, "", "cannot read the folder: " + reason});
      continue;
    }
    const std::string prefix = IsSeparator(folder.back()) ? folder : folder + SeparatorOf(root);
    for (FolderEntry& entry : entries) {
      std::string path = prefix + entry.name;
      if (entry.folder) {
        folders.push_back(std::move(path));
        continue;
      }
      FileStatus status;
      if (entry.link) {
        status = files.Status(path);
        if (status.kind == FileKind::Folder) {
          notes.push_back(path + " is a link to a folder, which -r does not follow (name the folder to convert its forms)");
          continue;
        }
      }
      if (entry.special || !IsFormFileName(entry.name)) continue;
      if (const std::string device = DeviceNameIn(path); !device.empty()) {
        found.push_back({std::move(path), "", DeviceFailure(device), "", true});
        continue;
      }
      if (entry.link) {
        if (status.kind == FileKind::Broken || status.kind == FileKind::Missing) {
          found.push_back({std::move(path), "", SystemErrorText(status.kind == FileKind::Broken ? status.error : ENOENT)});
          continue;
        }
        if (status.kind != FileKind::Regular) continue;
      }
      found.push_back({std::move(path), "", "", "", true});
    }
  }
}

// Every file a run of one form reads, then what it writes, so that nothing written replaces a
// file read or written.
void CheckOneFormsPaths(const CommandLine& command, const FileSystem& files) {
  PathChecks checks(files);
  const auto need = [](const std::string& clash) {
    if (!clash.empty()) throw UsageError(clash);
  };
  const std::string& input = command.inputs.front();
  const bool fromStdin = input == "-";
  // Standard input holds the form, or the answers to the questions.
  if (fromStdin || command.settings.strings == Inclusion::Ask || command.settings.binary == Inclusion::Ask)
    checks.AddStandardInput();
  for (const auto& list : command.lists) need(checks.Add(list, PathChecks::Role::Read));
  if (command.classes) need(checks.Add(*command.classes, PathChecks::Role::Read));
  if (!fromStdin) need(checks.Add(input, PathChecks::Role::Input, input));
  if (command.command == "convert" && command.settings.mode == Mode::Unit) {
    if (!command.settings.usesFile.empty()) need(checks.Add(command.settings.usesFile, PathChecks::Role::Read, input));
    else if (!fromStdin) need(checks.Add(CompanionPath(input), PathChecks::Role::Read, input));
  }
  if (command.output && !IsStandardOutput(*command.output, files))
    need(checks.Add(*command.output, PathChecks::Role::Output, fromStdin ? "standard input" : input));
  if (command.report) need(checks.Add(*command.report, PathChecks::Role::Report));
}

}  // namespace

std::vector<BatchItem> PlanBatch(const CommandLine& command, const FileSystem& files, std::vector<std::string>* notes) {
  std::vector<std::string> untold;
  if (command.output) throw UsageError("-o names one output; with several inputs use -d OUTDIR");
  if (command.settings.label) throw UsageError("--label is for one form file; each form of a batch is named after its file");
  if (!command.settings.usesFile.empty()) throw UsageError("--uses is for one form file; in a batch each form takes its own companion file");
  if (command.settings.strings == Inclusion::Ask || command.settings.binary == Inclusion::Ask)
    throw UsageError("'ask' needs one form file at a time; a batch takes its answers from include or omit");

  std::vector<BatchItem> items;
  for (const auto& given : command.inputs) {
    if (given == "-") throw UsageError("standard input can only be converted on its own");
    if (const std::string device = DeviceNameIn(given); !device.empty()) {
      items.push_back({given, "", DeviceFailure(device)});
      continue;
    }
    const fs::path input = PathOf(given);
    const FileKind kind = files.Status(given).kind;
    if (kind == FileKind::Missing || kind == FileKind::Broken) throw UsageError("no such file or folder: " + given);
    if (kind != FileKind::Folder) {
      const fs::path folder = command.outDir ? PathOf(*command.outDir) : input.parent_path();
      const std::string& style = command.outDir ? *command.outDir : given;
      items.push_back({given, InStyleOf(TextOf(folder / PathOf(OutputName(input, command, !command.outDir))), style),
                       "",
                       command.preview ? InStyleOf(TextOf(folder / PathOf(TextOf(input.stem()) + ".svg")), style)
                                       : std::string()});
      continue;
    }
    if (!command.recursive) throw UsageError("'" + given + "' is a folder; -r converts the form files in it");
    const std::size_t first = items.size();
    Walk(given, files, items, notes != nullptr ? *notes : untold);
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(), NameByName);
    NormalInFolder normal;
    std::string_view lastFolder;
    fs::path folder;
    for (auto it = items.begin() + static_cast<std::ptrdiff_t>(first); it != items.end(); ++it) {
      if (!it->error.empty()) continue;
      const fs::path file = PathOf(it->input);
      const std::string_view fileFolder = FolderPart(it->input);
      if (lastFolder.data() == nullptr || fileFolder != lastFolder) {
        lastFolder = fileFolder;
        folder = command.outDir ? PathOf(*command.outDir) / file.parent_path().lexically_relative(input)
                                : file.parent_path();
      }
      const std::string& style = command.outDir ? *command.outDir : given;
      it->output = InStyleOf(normal(folder, OutputName(file, command, !command.outDir)), style);
      if (command.preview) it->preview = InStyleOf(normal(folder, TextOf(file.stem()) + ".svg"), style);
    }
  }

  // What the run reads is known first, so that every output is checked against all of it. A
  // result that would be one file with another fails its form; the report, which is the run's,
  // cannot be had at all.
  PathChecks checks(files);
  const auto need = [](const std::string& clash) {
    if (!clash.empty()) throw UsageError(clash);
  };
  const auto fails = [](BatchItem& item, std::string clash) {
    if (item.error.empty()) item.error = std::move(clash);
  };
  for (const auto& list : command.lists) need(checks.Add(list, PathChecks::Role::Read));
  if (command.classes) need(checks.Add(*command.classes, PathChecks::Role::Read));
  if (notes != nullptr) std::sort(notes->begin(), notes->end());
  for (auto& item : items)
    if (item.error.empty()) fails(item, checks.Add(item.input, PathChecks::Role::Input, item.input));
  if (command.settings.mode == Mode::Unit && command.command == "convert")
    for (auto& item : items)
      if (item.error.empty()) fails(item, checks.Add(CompanionPath(item.input), PathChecks::Role::Read, item.input));
  for (auto& item : items)
    if (item.error.empty()) fails(item, checks.Add(item.output, PathChecks::Role::Output, item.input));
  for (auto& item : items)
    if (item.error.empty() && !item.preview.empty())
      fails(item, checks.Add(item.preview, PathChecks::Role::Output, item.input));
  if (command.report) need(checks.Add(*command.report, PathChecks::Role::Report));
  return items;
}

Plan PlanRun(const CommandLine& command, const FileSystem& files) {
  const bool batch = IsBatch(command, files);
  if (command.command == "preview" && batch)
    throw UsageError("preview draws one form; convert --preview draws each form of a batch beside its result");
  if (command.preview && !batch)
    throw UsageError("--preview draws the forms of a batch beside their results; quarlin preview FILE draws one form");
  if (batch) {
    Plan plan{{}, OutputPlace::Chosen};
    plan.items = PlanBatch(command, files, &plan.notes);
    return plan;
  }
  const std::string& input = command.inputs.front();
  // A unit is named after its file, which must be named as a unit can be (where it goes to
  // standard output, it is named after the form file, made a unit name).
  if (command.command == "convert" && command.settings.mode == Mode::Unit && command.output && !IsStandardOutput(*command.output, files)) {
    try {
      RequireUnitFileName(*command.output);
    } catch (const EUnitNameError& e) {
      throw UsageError(e.what());
    }
  }
  const std::string device = input == "-" ? std::string() : DeviceNameIn(input);
  if (device.empty()) CheckOneFormsPaths(command, files);
  return {{{input, command.output ? *command.output : "-", device.empty() ? std::string() : input + ": " + DeviceFailure(device)}},
          OutputPlace::Named};
}

}  // namespace quarlin::cli
