/*
 * Starts a program with fork and execve, polls for its end until a deadline and turns the wait
 * status into a ProcessResult. Since execve does not search PATH, a bare name has to go through
 * FindProgram first. Failures come back as values: the default result when fork or waitpid fails,
 * 127 when the child cannot start the program.
 */
#include "roundtrip/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace quarlin::roundtrip {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workDir, const std::string& outFile, const std::string& errFile,
                         int timeoutSeconds) {
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers refer to the strings in `words`, which must not change from here on; execve
  // needs the closing null.
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ProcessResult result;
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  // Parent and child both call setpgid, so the group exists before the parent's kill(-pid),
  // whichever of them runs first.
  if (pid == 0) {
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    // Opened before chdir, so relative output paths start from the caller's folder, not from
    // workDir.
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        (!workDir.empty() && ::chdir(workDir.c_str()) != 0))
      ::_exit(127);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ::setpgid(pid, pid);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return result;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // exitCode and signal keep their defaults here, although SIGKILL was sent.
      result.timedOut = true;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // What the program left behind in its group (a helper it started) goes with it.
  ::kill(-pid, SIGKILL);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string FindProgram(const std::string& name) {
  auto executable = [](const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    // An empty PATH entry, as in ":/bin", has end == start and is passed over.
    if (end > start && executable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace quarlin::roundtrip
