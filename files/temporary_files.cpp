#include "files/temporary_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace quarlin {

namespace {

// Creating, renaming and removing a file and recording it happen together under the gate,
// shared among the threads that write; the last clean-up takes it whole, so that it sees no
// file that exists but is not recorded yet, and none that is recorded but renamed already.
std::shared_mutex& Gate() {
  static std::shared_mutex gate;
  return gate;
}

struct Recorded {
  std::mutex mutex;
  std::unordered_set<std::string> paths;
};

Recorded& Files() {
  static Recorded files;
  return files;
}

}  // namespace

int CreateTemporaryFile(std::string& pathTemplate) {
  std::shared_lock gate(Gate());
  const int fd = ::mkostemp(pathTemplate.data(), O_CLOEXEC);
  if (fd >= 0) {
    auto& files = Files();
    try {
      std::lock_guard lock(files.mutex);
      files.paths.insert(pathTemplate);
    } catch (...) {
      ::close(fd);
      ::unlink(pathTemplate.c_str());
      throw;
    }
  }
  return fd;
}

bool RenameTemporaryFile(const std::string& from, const std::string& to) {
  std::shared_lock gate(Gate());
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  auto& files = Files();
  std::lock_guard lock(files.mutex);
  files.paths.erase(from);
  return true;
}

void RemoveTemporaryFile(const std::string& path) {
  std::shared_lock gate(Gate());
  ::unlink(path.c_str());
  auto& files = Files();
  std::lock_guard lock(files.mutex);
  files.paths.erase(path);
}

void RemoveAllTemporaryFilesForExit() {
  Gate().lock();  // never given back: the program ends next
  auto& files = Files();
  std::lock_guard lock(files.mutex);
  for (const auto& path : files.paths) ::unlink(path.c_str());
  files.paths.clear();
}

}  // namespace quarlin
