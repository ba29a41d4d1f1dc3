#include "cli/batch.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "batch/batch_runner.h"
#include "batch/output_file.h"
#include "batch/progress.h"
#include "cli/form_work.h"
#include "cli/heap_tuning.h"
#include "cli/terminal_prompts.h"
#include "files/utf8_path.h"
#include "readers/form_file.h"
#include "support/errors.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quarlin::cli {

namespace {

// The output folder of each item, one number a folder, numbered as they first come.
std::vector<std::size_t> OutputFolders(const std::vector<BatchItem>& items) {
  std::unordered_map<std::string_view, std::size_t> numbers;
  std::vector<std::size_t> folderOf;
  folderOf.reserve(items.size());
  for (const auto& item : items)
    folderOf.push_back(numbers.try_emplace(FolderPart(item.output), numbers.size()).first->second);
  return folderOf;
}

// The output folders are made before any work starts, so that which of them exist does not
// depend on how far the threads got; one that cannot be made fails its files, with the reason
// kept here by folder number.
std::vector<std::string> MakeOutputFolders(const std::vector<BatchItem>& items, const std::vector<std::size_t>& folderOf,
                                           FileSystem& files) {
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (folderOf[i] < failures.size()) continue;  // made, or tried, already
    failures.resize(folderOf[i] + 1);
    const std::string folder = TextOf(PathOf(items[i].output).parent_path());
    if (!items[i].error.empty() || folder.empty()) continue;
    try {
      files.MakeFolders(folder);
    } catch (const QuarlinError& e) {
      failures[folderOf[i]] = e.what();
    }
  }
  return failures;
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

}  // namespace

int RunForms(const CommandLine& command, Console& console, FileSystem& files) {
  KeepHeapsBetweenForms();
  const Plan plan = PlanRun(command, files);
  const std::vector<BatchItem>& items = plan.items;
  // A run of one form to standard output or to -o: what it should hear is told as it comes, its
  // questions are asked at the terminal, and what made it fail is thrown once the report is
  // written. A batch tells each form's progress, then the warnings, a summary and the failures.
  const bool one = plan.place == OutputPlace::Named;
  const std::size_t total = items.size();
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::size_t> folderOf = OutputFolders(items);
  const std::vector<std::string> folderFailures =
      one ? std::vector<std::string>(1) : MakeOutputFolders(items, folderOf, files);
  FormWork work{command, files, plan.place, one ? &console.in : nullptr, command.settings};
  work.settings.reading.threads = total == 1 ? FormThreadsFor(command) : 1u;
  std::vector<Outcome> outcomes(total);
  std::vector<std::string> warningsOf(total);

  Progress progress(console.err, console.errIsTerminal, command.quiet || one, total);
  std::vector<ReportRecord> records;
  records.reserve(total);
  std::size_t converted = 0, failed = 0;
  std::string failures, warnings;
  for (const std::string& note : plan.notes) warnings += "quarlin: warning: " + Shown(note) + "\n";

  PieceTasks tasks;
  tasks.work = [&](std::size_t i) {
    BatchItem failedFolder;
    const BatchItem* item = &items[i];
    if (const std::string& failure = folderFailures[folderOf[i]]; !failure.empty() && item->error.empty()) {
      failedFolder = *item;
      failedFolder.error = failure;
      item = &failedFolder;
    }
    Outcome& outcome = outcomes[i];
    if (one) {
      // With the form on standard input, the answers come from the terminal itself.
      TerminalPrompts prompts(item->input == "-" ? console.terminal : &console.in, console.err);
      outcome = WorkOnForm(*item, work, prompts, console.err);
    } else {
      std::ostringstream told;
      TerminalPrompts prompts(nullptr, told, item->input);
      outcome = WorkOnForm(*item, work, prompts, told);
      warningsOf[i] = told.str();
    }
    if (outcome.record.status != FormStatus::Converted) return Worked::Failed;
    return one || outcome.writer || outcome.previewWriter ? Worked::ToCommit : Worked::Done;
  };
  tasks.commit = [&](std::size_t i) { CommitForm(outcomes[i], plan.place, console); };
  tasks.finish = [&](std::size_t i, bool last) {
    ReportRecord& record = outcomes[i].record;
    if (one) record.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    warnings += warningsOf[i];
    if (record.status == FormStatus::Converted) {
      ++converted;
    } else {
      ++failed;
      failures += "  " + Shown(record.path) + ": " + Shown(record.message) + "\n";
    }
    records.push_back(record);
    progress.Done(i + 1, record, last ? std::string() : items[i + 1].input);
  };
  RunPieces({folderOf, one ? 1 : ThreadsFor(command), command.keepGoing}, tasks);
  progress.Clear();

  const std::size_t skipped = total - records.size();
  const std::exception_ptr failure = one ? outcomes.front().failure : nullptr;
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
  if (!one && (!command.quiet || failed > 0)) {
    console.err << total << (total == 1 ? " file: " : " files: ") << converted << " converted, " << failed
                << " failed, " << skipped << " skipped\n";
    if (failed > 0) console.err << "failed:\n" << failures;
  }
  if (command.report) WriteOutputFile(*command.report, ReportJson(records), console, files);
  if (!failure) return failed > 0 ? 1 : 0;
  try {
    std::rethrow_exception(failure);
  } catch (const EFormFileError& e) {
    throw EFormFileError((items.front().input == "-" ? std::string("standard input") : items.front().input) + ": " +
                         e.what());
  }
}

}  // namespace quarlin::cli
