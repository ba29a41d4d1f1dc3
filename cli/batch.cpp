#include "cli/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/conversion.h"
#include "cli/terminal_prompts.h"
#include "forms/file_access.h"

namespace quarlin::cli {

namespace fs = std::filesystem;

bool IsBatch(const CommandLine& command) {
  if (command.inputs.size() != 1 || command.recursive || command.outDir) return true;
  std::error_code ignored;
  return fs::is_directory(command.inputs.front(), ignored);
}

namespace {

bool IsFormFileName(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".dfm" || extension == ".lfm";
}

std::string OutputName(const fs::path& input, const CommandLine& command) {
  return input.stem().string() + (command.command == "text" ? ".txt" : ".pas");
}

// The same file, or the same path once both are made absolute.
bool SameTarget(const fs::path& a, const fs::path& b) {
  struct stat first {}, second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

}  // namespace

std::vector<BatchItem> PlanBatch(const CommandLine& command) {
  if (command.output) throw UsageError("-o names one output; with several inputs use -d OUTDIR");
  if (command.label) throw UsageError("--label is for one form file; each form of a batch is named after its file");
  if (command.uses) throw UsageError("--uses is for one form file; in a batch each form takes its own companion file");
  if (command.options.strings == Inclusion::Ask || command.options.binary == Inclusion::Ask)
    throw UsageError("'ask' needs one form file at a time; a batch takes its answers from include or omit");

  std::vector<BatchItem> items;
  for (const auto& given : command.inputs) {
    if (given == "-") throw UsageError("standard input can only be converted on its own");
    const fs::path input(given);
    std::error_code error;
    const auto status = fs::status(input, error);
    if (error || !fs::exists(status)) throw UsageError("no such file or folder: " + given);
    if (!fs::is_directory(status)) {
      const fs::path folder = command.outDir ? fs::path(*command.outDir) : input.parent_path();
      items.push_back({given, (folder / OutputName(input, command)).string()});
      continue;
    }
    if (!command.recursive) throw UsageError("'" + given + "' is a folder; -r converts the form files in it");
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(input, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      if (it->is_regular_file() && IsFormFileName(it->path())) found.push_back(it->path());
    }
    if (error) throw UsageError("cannot walk '" + given + "': " + error.message());
    std::sort(found.begin(), found.end());
    for (const auto& file : found) {
      const fs::path folder = command.outDir ? fs::path(*command.outDir) / file.parent_path().lexically_relative(input)
                                             : file.parent_path();
      items.push_back({file.string(), (folder / OutputName(file, command)).lexically_normal().string()});
    }
  }

  std::map<std::string, std::string> outputs;
  for (const auto& item : items) {
    if (SameTarget(item.input, item.output))
      throw UsageError("the output of " + item.input + " would replace the file itself");
    const std::string key = fs::absolute(item.output).lexically_normal().string();
    const auto [it, added] = outputs.emplace(key, item.input);
    if (!added) throw UsageError(it->second + " and " + item.input + " would both write " + item.output);
  }
  return items;
}

std::string ReportJson(const std::vector<ReportRecord>& records) {
  auto quote = [](const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    return out + "\"";
  };
  std::string json = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "\"components\": %d, \"bytes_in\": %zu, \"bytes_out\": %zu, \"milliseconds\": %.3f",
                  r.components, r.bytesIn, r.bytesOut, r.milliseconds);
    json += "  {\"path\": " + quote(r.path) + ", \"output\": " + quote(r.output) + ", \"status\": " + quote(r.status) +
            ", \"message\": " + quote(r.message) + ", " + numbers + "}";
    json += i + 1 < records.size() ? ",\n" : "\n";
  }
  return json + "]\n";
}

namespace {

using Clock = std::chrono::steady_clock;

// Progress on standard error: a bar redrawn in place on a terminal, a line a file elsewhere.
class Progress {
 public:
  Progress(std::ostream& err, bool terminal, bool quiet, std::size_t total)
      : err_(err), terminal_(terminal), quiet_(quiet), total_(total), start_(Clock::now()) {}

  void Done(std::size_t done, const ReportRecord& record, const std::string& next) {
    if (quiet_) return;
    if (!terminal_) {
      if (record.status == "converted") err_ << "converted " << record.path << " -> " << record.output << "\n";
      else if (record.status == "failed") err_ << "failed " << record.path << ": " << record.message << "\n";
      return;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const double left = done == 0 ? 0 : elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
    constexpr std::size_t kWidth = 24;
    const std::size_t filled = total_ == 0 ? kWidth : done * kWidth / total_;
    std::string bar(filled, '#');
    bar.resize(kWidth, '-');
    std::string current = next.empty() ? std::string() : FileNamePart(next);
    if (current.size() > 40) current = "..." + current.substr(current.size() - 37);
    char line[256];
    std::snprintf(line, sizeof line, "\r\x1b[K[%s] %zu/%zu  %s  %s elapsed, %s left", bar.c_str(), done, total_,
                  current.c_str(), Clock_(elapsed).c_str(), Clock_(left).c_str());
    err_ << line << std::flush;
  }
  void Clear() {
    if (terminal_ && !quiet_) err_ << "\r\x1b[K" << std::flush;
  }

 private:
  static std::string Clock_(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
  }
  std::ostream& err_;
  bool terminal_;
  bool quiet_;
  std::size_t total_;
  Clock::time_point start_;
};

// The work on one item, done on a worker thread: everything but making the output the file's.
struct Outcome {
  ReportRecord record;
  std::string warnings;
  std::unique_ptr<ReplacingFileWriter> writer;  // the output, written beside its file
};

Outcome Work(const BatchItem& item, const CommandLine& command) {
  Outcome outcome;
  auto& r = outcome.record;
  r.path = item.input;
  r.output = item.output;
  const auto start = Clock::now();
  try {
    const std::string form = ReadWholeFile(item.input);
    r.bytesIn = form.size();
    std::string text;
    if (command.command == "text") {
      text = FormTextOf(form, command);
    } else {
      std::ostringstream warnings;
      TerminalPrompts prompts(nullptr, warnings);
      Conversion conversion = ConvertForm(form, item.input, item.output, command, prompts);
      text = std::move(conversion.text);
      r.components = conversion.components;
      outcome.warnings = warnings.str();
    }
    r.bytesOut = text.size();
    outcome.writer = std::make_unique<ReplacingFileWriter>(item.output);
    outcome.writer->Write(text);
    outcome.writer->Finish();
    r.status = "converted";
  } catch (const std::bad_alloc&) {
    r.status = "failed";
    r.message = "Out of memory";
  } catch (const std::exception& e) {
    r.status = "failed";
    r.message = e.what();
  }
  if (r.status != "converted") outcome.writer.reset();
  r.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return outcome;
}

}  // namespace

int RunBatch(const CommandLine& command, Console& console) {
  const std::vector<BatchItem> items = PlanBatch(command);
  const std::size_t total = items.size();
  // The output folders are made before any work starts, so that which of them exist does not
  // depend on how far the threads got; one that cannot be made fails its files.
  for (const auto& item : items) {
    std::error_code ignored;
    fs::create_directories(fs::path(item.output).parent_path(), ignored);
  }
  const std::size_t threads = std::max<std::size_t>(
      1, std::min<std::size_t>(total, command.jobs > 0 ? static_cast<std::size_t>(command.jobs)
                                                      : std::max(1u, std::thread::hardware_concurrency())));
  // Results are made the files' in input order, so that what is written and reported does not
  // depend on the number of threads; workers run at most this far ahead.
  const std::size_t window = threads * 4;

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Outcome>> outcomes(total);
  std::size_t next = 0;
  std::size_t committed = 0;
  bool stop = false;

  auto worker = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= total || next < committed + window; });
        if (stop || next >= total) return;
        index = next++;
      }
      Outcome outcome = Work(items[index], command);
      {
        std::lock_guard lock(mutex);
        outcomes[index] = std::move(outcome);
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t i = 0; i < threads; ++i) pool.emplace_back(worker);

  Progress progress(console.err, console.errIsTerminal, command.quiet, total);
  std::vector<ReportRecord> records;
  std::size_t converted = 0, failed = 0, skipped = 0;
  std::string failures, warnings;
  for (std::size_t i = 0; i < total; ++i) {
    std::optional<Outcome> outcome;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return outcomes[i].has_value(); });
      outcome = std::move(outcomes[i]);
      outcomes[i].reset();
    }
    auto& record = outcome->record;
    if (outcome->writer) {
      try {
        outcome->writer->Commit();
      } catch (const std::exception& e) {
        record.status = "failed";
        record.message = e.what();
      }
    }
    warnings += outcome->warnings.empty() ? "" : record.path + ": " + outcome->warnings;
    if (record.status == "converted") {
      ++converted;
    } else {
      ++failed;
      failures += "  " + record.path + ": " + record.message + "\n";
    }
    records.push_back(record);
    const bool stopping = record.status == "failed" && !command.keepGoing;
    progress.Done(i + 1, record, stopping || i + 1 == total ? std::string() : items[i + 1].input);
    {
      std::lock_guard lock(mutex);
      committed = i + 1;
      stop = stopping;
    }
    changed.notify_all();
    if (stopping) {
      for (std::size_t k = i + 1; k < total; ++k) {
        ReportRecord skip;
        skip.path = items[k].input;
        skip.output = items[k].output;
        skip.status = "skipped";
        skip.message = "not converted after an earlier failure (--keep-going goes on)";
        records.push_back(skip);
        ++skipped;
      }
      break;
    }
  }
  for (auto& thread : pool) thread.join();  // outputs of skipped items are removed unwritten
  progress.Clear();

  if (!warnings.empty()) console.err << warnings;
  if (!command.quiet || failed > 0) {
    console.err << total << (total == 1 ? " file: " : " files: ") << converted << " converted, " << failed
                << " failed, " << skipped << " skipped\n";
    if (failed > 0) console.err << "failed:\n" << failures;
  }
  if (command.report) ReplaceFile(*command.report, ReportJson(records));
  return failed > 0 ? 1 : 0;
}

}  // namespace quarlin::cli
