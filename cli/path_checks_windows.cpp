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

}  // namespace

std::string PathChecks::Resolved(const std::string& path) {
  std::wstring full = FullPath(Wide(path));
  // A folder's trailing "\" does not make it another.
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return Folded(full);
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
