// The files written beside their targets, on Windows: made with CREATE_NEW under a fresh name,
// moved over their targets with MoveFileExW. Failures leave GetLastError's code set.
#include "files/temporary_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <random>
#include <shared_mutex>

#include "files/temporary_file_record.h"
#include "files/wide_text.h"

namespace quarlin {

using temporary_record::Gate;

namespace {

// Six letters or digits no other run is likely to pick at the same moment.
std::string FreshSuffix() {
  static std::atomic<unsigned long long> counter{0};
  static const unsigned long long seed = std::random_device{}() ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20);
  unsigned long long value = seed + 0x9E3779B97F4A7C15ull * ++counter;
  value ^= static_cast<unsigned long long>(::GetTickCount64()) << 7;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += letters[value % 36];
    value /= 36;
  }
  return suffix;
}

// Moving over a file that another program holds open fails for as long as it holds it, which
// for a virus scanner or an editor's indexer is a moment: the move is tried again for up to two
// seconds before it gives up.
bool MoveOver(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) ||
        attempt == 40)
      return false;
    ::Sleep(50);
    ::SetLastError(error);
  }
}

}  // namespace

int CreateTemporaryFile(std::string& pathTemplate) {
  std::shared_lock gate(Gate());
  const std::size_t at = pathTemplate.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    pathTemplate.replace(at, 6, FreshSuffix());
    const HANDLE file = ::CreateFileW(Wide(pathTemplate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
      ::CloseHandle(file);
      ::DeleteFileW(Wide(pathTemplate).c_str());
      ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
      return -1;
    }
    try {
      temporary_record::Record(pathTemplate);
    } catch (...) {
      ::_close(fd);
      ::DeleteFileW(Wide(pathTemplate).c_str());
      throw;
    }
    return fd;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return -1;
}

bool RenameTemporaryFile(const std::string& from, const std::string& to) {
  std::shared_lock gate(Gate());
  if (!MoveOver(Wide(from), Wide(to))) {
    const DWORD error = ::GetLastError();
    gate.unlock();
    ::SetLastError(error);
    return false;
  }
  temporary_record::Forget(from);
  return true;
}

void RemoveTemporaryFile(const std::string& path) {
  std::shared_lock gate(Gate());
  ::DeleteFileW(Wide(path).c_str());
  temporary_record::Forget(path);
}

void RemoveAllTemporaryFilesForExit() {
  temporary_record::RemoveAllForExit([](const std::string& path) { ::DeleteFileW(Wide(path).c_str()); });
}

}  // namespace quarlin
