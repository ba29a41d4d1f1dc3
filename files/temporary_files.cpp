/*
 * Pairs each system call on a temporary file with its change to the record inside one shared hold
 * of the gate.
 */
#include "files/temporary_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <shared_mutex>

#include "files/temporary_file_record.h"

namespace quarlin {

using temporary_record::Gate;

int CreateTemporaryFile(std::string& pathTemplate) {
  std::shared_lock gate(Gate());
  // mkostemp writes the chosen name into the string itself, so the real path gets recorded.
  const int fd = ::mkostemp(pathTemplate.data(), O_CLOEXEC);
  if (fd >= 0) {
    try {
      temporary_record::Record(pathTemplate);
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
  temporary_record::Forget(from);
  return true;
}

void RemoveTemporaryFile(const std::string& path) {
  std::shared_lock gate(Gate());
  ::unlink(path.c_str());
  temporary_record::Forget(path);
}

void RemoveAllTemporaryFilesForExit() {
  // Unlinks directly: RemoveTemporaryFile would wait for the gate that this thread already holds.
  temporary_record::RemoveAllForExit([](const std::string& path) { ::unlink(path.c_str()); });
}

}  // namespace quarlin
