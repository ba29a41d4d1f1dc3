#include "cli/batch.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/conversion.h"
#include "cli/output_file.h"
#include "cli/own_outputs.h"
#include "cli/path_checks.h"
#include "cli/terminal_prompts.h"
#include "support/errors.h"
#include "files/file_access.h"
#include "readers/unicode.h"
#include "generator/uses_import.h"

namespace quarlin::cli {

namespace fs = std::filesystem;

bool IsBatch(const CommandLine& command) {
  if (command.inputs.size() != 1 || command.recursive || command.outDir) return true;
  std::error_code ignored;
  return fs::is_directory(command.inputs.front(), ignored);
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
// every Delphi and Lazarus project. Under an output folder it is NAME.pas.
std::string OutputName(const fs::path& input, const CommandLine& command, bool beside) {
  return input.stem().string() + (command.command == "text" ? ".txt" : beside ? "_rt.pas" : ".pas");
}

// The folder part of `path` up to its last "/", and the name after it.
std::pair<std::string_view, std::string_view> FolderAndName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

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
  if (x[at] == '/' || y[at] == '/') return x[at] == '/';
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
      prefix_ = (folder / "x").lexically_normal().string();
      prefix_.pop_back();
    }
    return prefix_ + std::string(name);
  }

 private:
  fs::path folder_;
  bool known_ = false;
  std::string prefix_;
};

// The form files below `root` (a folder), with a failure for each entry that cannot be read: a
// folder that cannot be opened, a form file's name that leads nowhere (a link in a loop).
// Links are followed to files, not to folders.
void Walk(const std::string& root, std::vector<BatchItem>& found) {
  std::vector<std::string> folders{root};
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
      const int error = errno;
      if (folder == root) throw UsageError("cannot walk '" + root + "': " + SystemErrorText(error));
      found.push_back({folder, "", "cannot read the folder: " + SystemErrorText(error)});
      continue;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      std::string path = prefix + entry->d_name;
      if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;  // gone meanwhile
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        folders.push_back(std::move(path));
      } else if ((type == DT_REG || type == DT_LNK) && IsFormFileName(name)) {
        if (type == DT_LNK) {
          struct stat info {};
          if (::stat(path.c_str(), &info) != 0) {
            found.push_back({std::move(path), "", SystemErrorText(errno)});
            continue;
          }
          if (!S_ISREG(info.st_mode)) continue;
        }
        found.push_back({std::move(path), "", ""});
      }
    }
    ::closedir(dir);
  }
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
      items.push_back({given, (folder / OutputName(input, command, !command.outDir)).string(), ""});
      continue;
    }
    if (!command.recursive) throw UsageError("'" + given + "' is a folder; -r converts the form files in it");
    const std::size_t first = items.size();
    Walk(given, items);
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(), NameByName);
    NormalInFolder normal;
    std::string_view lastFolder;
    fs::path folder;
    for (auto it = items.begin() + static_cast<std::ptrdiff_t>(first); it != items.end(); ++it) {
      if (!it->error.empty()) continue;
      const fs::path file(it->input);
      const std::string_view fileFolder = FolderAndName(it->input).first;
      if (lastFolder.data() == nullptr || fileFolder != lastFolder) {
        lastFolder = fileFolder;
        folder = command.outDir ? fs::path(*command.outDir) / file.parent_path().lexically_relative(input)
                                : file.parent_path();
      }
      it->output = normal(folder, OutputName(file, command, !command.outDir));
    }
  }

  // What the run reads is known first, so that every output is checked against all of it.
  PathChecks checks;
  for (const auto& list : command.lists) checks.Add(list, PathChecks::Role::Read);
  if (command.classes) checks.Add(*command.classes, PathChecks::Role::Read);
  for (const auto& item : items)
    if (item.error.empty()) checks.Add(item.input, PathChecks::Role::Input, item.input);
  if (command.unit && command.command == "convert")
    for (const auto& item : items)
      if (item.error.empty()) checks.Add(CompanionPath(item.input), PathChecks::Role::Read, item.input);
  for (const auto& item : items)
    if (item.error.empty()) checks.Add(item.output, PathChecks::Role::Output, item.input);
  if (command.report) checks.Add(*command.report, PathChecks::Role::Report);
  return items;
}

std::string ReportJson(const std::vector<ReportRecord>& records) {
  // A path need not be UTF-8, and JSON text must be: a byte that is not part of a well-formed
  // sequence is written as the escape of a lone low surrogate, U+DC00 + the byte, as Python's
  // "surrogateescape" reads it back to the byte.
  auto quote = [](const std::string& text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size(); ++at) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      char32_t decoded = 0;
      if (c >= 0x80) {
        const std::size_t length = DecodeUtf8(text, at, decoded);
        if (length == 0) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\udc%02x", c);
          out += escape;
        } else {
          out.append(text, at, length);
          at += length - 1;
        }
        continue;
      }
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
    // A redraw a tenth of a second is enough to read, and far less to print.
    const auto now = Clock::now();
    if (done < total_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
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
  Clock::time_point lastDrawn_{};
};

// The work on one item, done on a worker thread: everything but making the output the file's.
struct Outcome {
  ReportRecord record;
  std::string warnings;
  std::unique_ptr<ReplacingFileWriter> writer;  // the output, written beside its file
};

bool SameContent(const std::string& path, const std::string& text) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) != text.size())
    return false;
  try {
    return ReadWholeFile(path) == text;
  } catch (const std::exception&) {
    return false;
  }
}

// Why the file at the output's place, when there is one, is not to be replaced, or nothing: it
// is not a regular file, or quarlin did not write it and --force was not given.
std::string LeftAsItIs(const std::string& output, const CommandLine& command) {
  struct stat info {};
  if (::stat(output.c_str(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) return output + " is not a regular file; it is left as it is";
  if (command.force || IsQuarlinOutput(ReadFileHead(output, kOwnOutputHead), command.command == "text")) return {};
  return output + " exists and was not written by quarlin; it is left as it is (--force replaces it)";
}

Outcome Work(const BatchItem& item, const CommandLine& command) {
  Outcome outcome;
  auto& r = outcome.record;
  r.path = item.input;
  r.output = item.output;
  const auto start = Clock::now();
  try {
    if (!item.error.empty()) throw QuarlinError(item.error);
    if (const std::string reason = LeftAsItIs(item.output, command); !reason.empty()) throw QuarlinError(reason);
    std::string form = ReadFormFile(item.input, command);
    r.bytesIn = form.size();
    std::string text;
    if (command.command == "text") {
      std::vector<std::string> notices;
      text = FormTextOf(form, command, notices);
      outcome.warnings = NoticeWarnings(notices, item.input);
    } else {
      std::ostringstream warnings;
      TerminalPrompts prompts(nullptr, warnings, item.input);
      Conversion conversion = ConvertForm(std::move(form), item.input, item.output, command, prompts);
      text = std::move(conversion.text);
      r.components = conversion.components;
      warnings << ConversionWarnings(conversion, item.input);
      outcome.warnings = warnings.str();
    }
    r.bytesOut = text.size();
    // An output that already holds exactly this is left alone, so that its time stamp tells
    // build tools that nothing changed.
    if (!SameContent(item.output, text)) {
      outcome.writer = std::make_unique<ReplacingFileWriter>(item.output, false);
      outcome.writer->Write(text);
      outcome.writer->Finish();
    }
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

// Every form takes a few megabytes and gives them all back. By default the C library returns
// the free top of each thread's heap to the system after every form and asks for it again for
// the next, one small step at a time: each of those changes to the process's memory map makes
// every other thread's page faults wait, and every page given back is faulted in and cleared
// anew. A batch keeps what it had and grows its heaps in larger steps instead.
void KeepHeapsBetweenForms() {
#if defined(__GLIBC__)
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  ::mallopt(M_TOP_PAD, 4 << 20);
  // Setting the trim threshold also stops the size above which a block gets a mapping of its
  // own from following the largest blocks freed; it is set where that would have gone, so that
  // the texts of large forms stay on the heaps.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace

int RunBatch(const CommandLine& command, Console& console) {
  const std::vector<BatchItem> items = PlanBatch(command);
  KeepHeapsBetweenForms();
  const std::size_t total = items.size();
  // The output folders are made before any work starts, so that which of them exist does not
  // depend on how far the threads got; one that cannot be made fails its files.
  std::optional<std::string_view> lastFolder;
  for (const auto& item : items) {
    const std::string_view folder = FolderAndName(item.output).first;
    if (lastFolder == folder) continue;  // made, or tried, just now
    lastFolder = folder;
    std::error_code ignored;
    fs::create_directories(fs::path(item.output).parent_path(), ignored);
  }
  const std::size_t threads = std::max<std::size_t>(
      1, std::min<std::size_t>(total, command.jobs > 0 ? static_cast<std::size_t>(command.jobs)
                                                      : std::max(1u, std::thread::hardware_concurrency())));

  // A result becomes its file's only once every item before it has succeeded, so that a
  // failure without --keep-going leaves exactly the outputs before it, whatever the number of
  // threads; and items are reported in their order. Whichever thread moves those points on does
  // the reporting, so that no thread waits for another.
  struct Slot {
    std::optional<Outcome> outcome;
    bool settled = false;  // made the file's, or failed
  };
  std::vector<Slot> slots(total);
  // The items are worked on folder by folder in turn: threads that write into one folder at the
  // same time wait for each other in the file system.
  std::vector<std::size_t> order(total);
  std::vector<std::size_t> folderOf(total);
  std::size_t folderCount = 0;
  {
    std::map<std::string, std::vector<std::size_t>> byFolder;
    for (std::size_t i = 0; i < total; ++i)
      byFolder[std::string(FolderAndName(items[i].output).first)].push_back(i);
    std::vector<std::vector<std::size_t>*> folders;
    for (auto& [folder, indexes] : byFolder) folders.push_back(&indexes);
    std::sort(folders.begin(), folders.end(), [](auto* a, auto* b) { return a->front() < b->front(); });
    folderCount = folders.size();
    for (std::size_t f = 0; f < folders.size(); ++f)
      for (const std::size_t i : *folders[f]) folderOf[i] = f;
    std::size_t placed = 0;
    for (std::size_t round = 0; placed < total; ++round)
      for (auto* indexes : folders)
        if (round < indexes->size()) order[placed++] = (*indexes)[round];
  }
  std::mutex mutex;
  std::condition_variable wake;  // something to make its file's, or nothing going on any more
  std::size_t next = 0;      // the next item to start
  std::size_t prefix = 0;    // every item before it is done and was handed on
  std::size_t reported = 0;  // every item before it is reported
  std::size_t busy = 0;      // items being worked on or made their files'
  bool stop = false;
  std::size_t stopAt = total;        // the failure that stopped the batch
  std::size_t firstFailure = total;  // the first failure known so far
  // Results that may become their files', by folder. The order of work puts most of them
  // behind the first folder's last item, so that they come all at once at the end; they are
  // renamed by all threads, a folder each in turn, instead of by the one that moved the prefix.
  std::vector<std::deque<std::size_t>> toCommit(folderCount);
  std::size_t waitingCommits = 0;
  std::size_t commitFolder = 0;

  Progress progress(console.err, console.errIsTerminal, command.quiet, total);
  std::vector<ReportRecord> records;
  records.reserve(total);
  std::size_t converted = 0, failed = 0;
  std::string failures, warnings;
  auto report = [&] {  // under the lock
    while (reported < total && slots[reported].settled) {
      const Outcome& outcome = *slots[reported].outcome;
      const ReportRecord& record = outcome.record;
      warnings += outcome.warnings;
      if (record.status == "converted") {
        ++converted;
      } else {
        ++failed;
        failures += "  " + record.path + ": " + record.message + "\n";
      }
      records.push_back(record);
      ++reported;
      const bool last = reported == total || (stop && reported > stopAt);
      progress.Done(reported, record, last ? std::string() : items[reported].input);
      if (last && stop) break;
    }
  };

  auto worker = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (waitingCommits > 0) {
        while (toCommit[commitFolder].empty()) commitFolder = (commitFolder + 1) % folderCount;
        const std::size_t i = toCommit[commitFolder].front();
        toCommit[commitFolder].pop_front();
        --waitingCommits;
        commitFolder = (commitFolder + 1) % folderCount;
        ++busy;
        lock.unlock();
        auto& o = *slots[i].outcome;
        try {
          o.writer->Commit();
        } catch (const std::exception& e) {
          o.record.status = "failed";
          o.record.message = e.what();
        }
        o.writer.reset();  // done with; a failed one removes what it wrote
        lock.lock();
        --busy;
        slots[i].settled = true;
        report();
        if (busy == 0) wake.notify_all();
        continue;
      }
      // Nothing after a failure is made its file's, so nothing after it is worked on.
      while (next < total && order[next] > firstFailure) ++next;
      if (!stop && next < total) {
        const std::size_t index = order[next++];
        ++busy;
        lock.unlock();
        Outcome outcome = Work(items[index], command);
        lock.lock();
        --busy;
        slots[index].outcome = std::move(outcome);
        slots[index].settled = slots[index].outcome->record.status != "converted";
        if (slots[index].settled && !command.keepGoing) firstFailure = std::min(firstFailure, index);
        const std::size_t before = waitingCommits;
        while (!stop && prefix < total && slots[prefix].outcome) {
          Slot& slot = slots[prefix];
          if (slot.outcome->record.status == "converted") {
            if (slot.outcome->writer) {
              toCommit[folderOf[prefix]].push_back(prefix);
              ++waitingCommits;
            } else {
              slot.settled = true;  // its file holds the result already
            }
          } else if (!command.keepGoing) {
            stop = true;
            stopAt = prefix;
          }
          ++prefix;
        }
        report();
        if (waitingCommits > before || busy == 0) wake.notify_all();
        continue;
      }
      // Nothing to start or to rename now: done when no other thread is at work either, else
      // whatever that work hands on may be for this thread.
      if (busy == 0) return;
      wake.wait(lock);
    }
  };
  // All threads are made before any starts: making one changes the process's memory map, which
  // waits for the page faults of the threads already at work, and took up to 20 ms for 14.
  std::latch start(static_cast<std::ptrdiff_t>(threads));
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      pool.emplace_back([&] {
        start.arrive_and_wait();
        worker();
      });
    } catch (const std::system_error&) {
      start.count_down(static_cast<std::ptrdiff_t>(threads - i));  // the threads made do the work
      break;
    }
  }
  start.arrive_and_wait();
  worker();
  for (auto& thread : pool) thread.join();  // outputs of skipped items are removed unwritten
  progress.Clear();

  const std::size_t skipped = total - records.size();
  slots.clear();
  for (std::size_t k = records.size(); k < total; ++k) {
    ReportRecord skip;
    skip.path = items[k].input;
    skip.output = items[k].output;
    skip.status = "skipped";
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

}  // namespace quarlin::cli
