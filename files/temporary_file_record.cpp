/*
 * Keeps one process-wide set of paths behind its own mutex, because threads that hold the gate
 * shared can still reach the set at the same moment.
 */
#include "files/temporary_file_record.h"

#include <mutex>
#include <unordered_set>

namespace quarlin::temporary_record {

namespace {

struct Recorded {
  std::mutex mutex;
  std::unordered_set<std::string> paths;
};

Recorded& Files() {
  static Recorded files;
  return files;
}

}  // namespace

std::shared_mutex& Gate() {
  static std::shared_mutex gate;
  return gate;
}

void Record(const std::string& path) {
  auto& files = Files();
  std::lock_guard lock(files.mutex);
  files.paths.insert(path);
}

void Forget(const std::string& path) {
  auto& files = Files();
  std::lock_guard lock(files.mutex);
  files.paths.erase(path);
}

void RemoveAllForExit(const std::function<void(const std::string&)>& remove) {
  Gate().lock();  // never given back: the program ends next
  auto& files = Files();
  std::lock_guard lock(files.mutex);
  // `remove` runs with the mutex held, so it must not call Record or Forget, which would lock it
  // again.
  for (const auto& path : files.paths) remove(path);
  files.paths.clear();
}

}  // namespace quarlin::temporary_record
