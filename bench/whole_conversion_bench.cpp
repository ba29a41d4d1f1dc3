// The whole conversion of a large text form, as a user runs it: `quarlin convert FORM -o OUT` as
// a child process, into a file and into /dev/null, its wall time and its peak memory, on a form
// of 100,000 components; beside it Free Pascal's own reader of text forms (ObjectTextToBinary of
// its Classes unit) on the same file, compiled from bench/fpc_peer when fpc is there, and what
// saving the output alone takes: the same bytes written by the same writer, with no conversion.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/fpc_peer.h"
#include "bench/synthetic_text_form.h"
#include "files/file_access.h"

extern char** environ;

namespace quarlin::bench {
namespace {

constexpr int kComponents = 100000;
constexpr int kRuns = 5;
constexpr double kAimTimes = 10;
constexpr double kAimMegabytes = 120;

struct Run {
  double seconds = 0;
  double megabytes = 0;  // peak resident memory
  bool ok = false;
};

// Runs `args` as a child process with its output on /dev/null; its wall time and peak memory.
Run RunChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) == child) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.megabytes = static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

}  // namespace
}  // namespace quarlin::bench

int main() {
  using namespace quarlin::bench;
  const std::string folder = quarlin::ProgramDir();
  const std::string formPath = folder + "large_text_form.dfm";
  const std::string outPath = folder + "large_text_form.pas";
  const std::string form = SyntheticTextForm(kComponents);
  std::ofstream(formPath, std::ios::binary) << form;
  const double formMegabytes = static_cast<double>(form.size()) / 1e6;
  std::printf("Text form of %d components: %.1f MB\n", kComponents, formMegabytes);

  // The best wall time of the runs, and the most memory any of them took: once into a file that
  // replaces the one the run before wrote, synced to the disk before it does, as a user's run
  // saves it; once into /dev/null, where the conversion itself is all there is.
  const auto best = [&](const std::string& output, Run& ours) {
    for (int i = 0; i < kRuns; ++i) {
      const Run run = RunChild({QUARLIN_EXECUTABLE, "convert", formPath, "-o", output});
      if (!run.ok) return false;
      ours.seconds = i == 0 ? run.seconds : std::min(ours.seconds, run.seconds);
      ours.megabytes = std::max(ours.megabytes, run.megabytes);
    }
    return true;
  };
  Run toFile, toNowhere;
  if (!best(outPath, toFile) || !best("/dev/null", toNowhere)) {
    std::printf("quarlin convert failed on the form\n");
    return 1;
  }

  const std::string peer = CompileFreePascalPeer(folder);
  PeerRun peerRun;
  const double peerSeconds =
      !peer.empty() && RunFreePascalPeer(peer, "text", formPath, kRuns, peerRun) ? peerRun.seconds : 0;
  if (!peer.empty() && peerSeconds <= 0) std::printf("The Free Pascal peer did not read the form.\n");
  if (peerSeconds > 0)
    std::printf("Free Pascal ObjectTextToBinary, memory stream to memory stream:  %7.1f MB/s (%.3f s)\n",
                formMegabytes / peerSeconds, peerSeconds);
  const auto row = [&](const char* what, const Run& ours) {
    std::printf("%-64s %7.1f MB/s (%.3f s)", what, formMegabytes / ours.seconds, ours.seconds);
    if (peerSeconds > 0) {
      const double times = peerSeconds / ours.seconds;
      std::printf("  %.1f times Free Pascal's text reader (aim: %.0f) %s", times, kAimTimes,
                  times >= kAimTimes ? "ok" : "BELOW AIM");
    }
    std::printf("\n");
  };
  row("ours, quarlin convert FORM -o OUT, the whole run, OUT synced:", toFile);
  row("ours, quarlin convert FORM -o /dev/null, the whole run:", toNowhere);
  // The disk's part: OUT's bytes saved again as a run saves them, into a new file synced to the
  // disk and then put in the place of the old one.
  const std::string output = quarlin::ReadWholeFile(outPath);
  double saving = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    quarlin::ReplacingFileWriter writer(outPath);
    writer.Write(output);
    writer.Commit();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    saving = i == 0 ? seconds : std::min(saving, seconds);
  }
  std::printf("saving OUT alone (%.0f MB, synced, put over the old one), no conversion:    %.3f s", output.size() / 1e6,
              saving);
  if (peerSeconds > 0) std::printf(", %.0f%% of the time the aim leaves", 100 * saving / (peerSeconds / kAimTimes));
  std::printf("\n");
  const double megabytes = std::max(toFile.megabytes, toNowhere.megabytes);
  std::printf("peak memory of quarlin convert: %.0f MB (aim: at most %.0f) %s\n", megabytes, kAimMegabytes,
              megabytes <= kAimMegabytes ? "ok" : "ABOVE AIM");
  return 0;
}
