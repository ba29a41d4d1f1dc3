// The path checks on Windows: one file is one volume and file index, whatever the letter case
// or the separators of its path; a file not made yet is known by its full path, ignoring case.
#include "cli/path_checks.h"

#include <windows.h>

#include "cli/arguments.h"
#include "files/file_system.h"
#include "files/wide_text.h"

namespace quarlin::cli {

namespace {

// The path made whole against the current folder and drive ("C:src" and "src\..\x" too), with
// "\" between its names, in upper case as the file systems of Windows compare names.
std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length + 1);
  }
}

std::string Folded(const std::wstring& path) {
  if (path.empty()) return {};
  std::wstring upper(path.size() * 2 + 1, L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(), static_cast<int>(path.size()),
                                     upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length <= 0) return Utf8(path);
  upper.resize(static_cast<std::size_t>(length));
  return Utf8(upper);
}

// The folder `full` (a full path) as the system names it with its links and junctions
// resolved, where it exists; as it is where it does not (the run makes it).
std::wstring ResolvedFolder(const std::wstring& full) {
  const HANDLE folder = ::CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return full;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(folder, resolved.data(), static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
  if (length >= resolved.size()) {
    resolved.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(folder, resolved.data(), static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
  }
  ::CloseHandle(folder);
  if (length == 0 || length >= resolved.size()) return full;
  resolved.resize(length);
  // The system's long form: \\?\C:\src, \\?\UNC\server\share.
  if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0) resolved = L"\\\\" + resolved.substr(8);
  else if (resolved.rfind(L"\\\\?\\", 0) == 0) resolved = resolved.substr(4);
  return resolved;
}

}  // namespace

std::string PathChecks::Resolved(const std::string& path) {
  std::wstring full = FullPath(Wide(path));
  // A folder's trailing "\" does not make it another.
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  const std::size_t slash = full.rfind(L'\\');
  if (slash == std::wstring::npos) return Folded(full);
  // Worked out once a folder: the paths of one folder come one after another.
  const std::string folder = Utf8(full.substr(0, slash + 1));
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    std::wstring resolved = ResolvedFolder(full.substr(0, slash + 1));
    if (resolved.empty() || resolved.back() != L'\\') resolved += L'\\';
    found = folders_.emplace(folder, Folded(resolved)).first;
  }
  return found->second + Folded(full.substr(slash + 1));
}

void PathChecks::Add(const std::string& path, Role role, const std::string& owner) {
  const FileStatus status = Disk().Status(path);
  if (status.kind == FileKind::Special) return;  // NUL, CON: written to as they are
  const bool exists = status.kind == FileKind::Regular || status.kind == FileKind::Folder;
  const Entry entry{role, path, owner};
  const std::size_t index = entries_.size();
  const auto check = [&](std::size_t earlier) {
    const Entry& before = entries_[earlier];
    if (Written(before.role) || Written(role)) Clash(before, entry);
  };
  if (exists && status.device != 0) {
    const auto [it, added] = byIdentity_.emplace(std::make_pair(status.device, status.inode), index);
    if (!added) check(it->second);
  }
  const auto [it, added] = byPath_.emplace(Resolved(path), index);
  if (!added) check(it->second);
  entries_.push_back(entry);
}

}  // namespace quarlin::cli
