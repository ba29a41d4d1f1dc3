#include "cli/batch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "cli/batch_runner.h"
#include "cli/form_work.h"
#include "cli/heap_tuning.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/terminal_prompts.h"
#include "files/utf8_path.h"
#include "readers/form_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quarlin::cli {

namespace {

namespace fs = std::filesystem;

// The output folders are made before any work starts, so that which of them exist does not
// depend on how far the threads got; one that cannot be made fails its files.
void MakeOutputFolders(const std::vector<BatchItem>& items) {
  std::optional<std::string_view> lastFolder;
  for (const auto& item : items) {
    const std::string_view folder = FolderPart(item.output);
    if (lastFolder == folder) continue;  // made, or tried, just now
    lastFolder = folder;
    std::error_code ignored;
    fs::create_directories(PathOf(item.output).parent_path(), ignored);
  }
}

// The output folder of each item, one number a folder, numbered as they first come.
std::vector<std::size_t> OutputFolders(const std::vector<BatchItem>& items) {
  std::unordered_map<std::string_view, std::size_t> numbers;
  std::vector<std::size_t> folderOf;
  folderOf.reserve(items.size());
  for (const auto& item : items)
    folderOf.push_back(numbers.try_emplace(FolderPart(item.output), numbers.size()).first->second);
  return folderOf;
}

std::size_t ThreadsFor(const CommandLine& command) {
  if (command.jobs > 0) return static_cast<std::size_t>(command.jobs);
#ifdef _WIN32
  // Every processor group's cores, where hardware_concurrency counts those of one group.
  if (const unsigned long cores = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS); cores > 0) return cores;
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// The threads a form alone may take: those of -j, no more than the machine's cores, which are
// all a conversion's parts can keep busy.
unsigned FormThreadsFor(const CommandLine& command) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min(ThreadsFor(command), cores));
}

int RunBatch(const CommandLine& command, Console& console, const std::vector<BatchItem>& items) {
  KeepHeapsBetweenForms();
  MakeOutputFolders(items);
  const std::size_t total = items.size();
  FormWork work{command, Disk(), OutputPlace::Chosen, nullptr, command.settings};
  work.settings.reading.threads = total == 1 ? FormThreadsFor(command) : 1u;
  std::vector<Outcome> outcomes(total);
  std::vector<std::string> warningsOf(total);

  Progress progress(console.err, console.errIsTerminal, command.quiet, total);
  std::vector<ReportRecord> records;
  records.reserve(total);
  std::size_t converted = 0, failed = 0;
  std::string failures, warnings;

  PieceTasks tasks;
  tasks.work = [&](std::size_t i) {
    std::ostringstream told;
    TerminalPrompts prompts(nullptr, told, items[i].input);
    Outcome& outcome = outcomes[i] = WorkOnForm(items[i], work, prompts, told);
    warningsOf[i] = told.str();
    if (outcome.record.status != FormStatus::Converted) return Worked::Failed;
    return outcome.writer || outcome.previewWriter ? Worked::ToCommit : Worked::Done;
  };
  tasks.commit = [&](std::size_t i) { CommitForm(outcomes[i], OutputPlace::Chosen, console); };
  tasks.finish = [&](std::size_t i, bool last) {
    const ReportRecord& record = outcomes[i].record;
    warnings += warningsOf[i];
    if (record.status == FormStatus::Converted) {
      ++converted;
    } else {
      ++failed;
      failures += "  " + record.path + ": " + record.message + "\n";
    }
    records.push_back(record);
    progress.Done(i + 1, record, last ? std::string() : items[i + 1].input);
  };
  RunPieces({OutputFolders(items), ThreadsFor(command), command.keepGoing}, tasks);
  progress.Clear();

  const std::size_t skipped = total - records.size();
  outcomes.clear();  // outputs of skipped items are removed unwritten
  for (std::size_t k = records.size(); k < total; ++k) {
    ReportRecord skip;
    skip.path = items[k].input;
    skip.output = items[k].output;
    skip.status = FormStatus::Skipped;
    skip.message = "not converted after an earlier failure (--keep-going goes on)";
    records.push_back(skip);
  }
  if (!warnings.empty()) console.err << warnings;
  if (!command.quiet || failed > 0) {
    console.err << total << (total == 1 ? " file: " : " files: ") << converted << " converted, " << failed
                << " failed, " << skipped << " skipped\n";
    if (failed > 0) console.err << "failed:\n" << failures;
  }
  if (command.report) WriteOutputFile(*command.report, ReportJson(records), console);
  return failed > 0 ? 1 : 0;
}

// One form to standard output or to -o: what it should hear is told as it comes, and what
// made it fail is thrown once the report is written.
int RunOne(const CommandLine& command, Console& console, const BatchItem& item) {
  KeepHeapsBetweenForms();
  const auto start = std::chrono::steady_clock::now();
  const bool fromStdin = item.input == "-";
  FormWork work{command, Disk(), OutputPlace::Named, &console.in, command.settings};
  work.settings.reading.threads = FormThreadsFor(command);
  // Questions are answered at the terminal; with the form on standard input, that is the
  // terminal itself rather than standard input.
  TerminalPrompts prompts(fromStdin ? console.terminal : &console.in, console.err);
  Outcome outcome;
  PieceTasks tasks;
  tasks.work = [&](std::size_t) {
    outcome = WorkOnForm(item, work, prompts, console.err);
    return outcome.record.status == FormStatus::Converted ? Worked::ToCommit : Worked::Failed;
  };
  tasks.commit = [&](std::size_t) { CommitForm(outcome, OutputPlace::Named, console); };
  tasks.finish = [](std::size_t, bool) {};
  RunPieces({{0}, 1, false}, tasks);

  ReportRecord& record = outcome.record;
  record.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (command.report) WriteOutputFile(*command.report, ReportJson({record}), console);
  if (!outcome.failure) return 0;
  try {
    std::rethrow_exception(outcome.failure);
  } catch (const EFormFileError& e) {
    throw EFormFileError((fromStdin ? std::string("standard input") : item.input) + ": " + e.what());
  }
}

}  // namespace

int RunForms(const CommandLine& command, Console& console) {
  Plan plan = PlanRun(command);
  return plan.place == OutputPlace::Chosen ? RunBatch(command, console, plan.items)
                                           : RunOne(command, console, plan.items.front());
}

}  // namespace quarlin::cli
