// What lies at a path and what a folder holds, on Windows: by the file's handle and by a search
// of the folder, with names in UTF-16 at the calls.
#include "files/disk_entries.h"

#include <windows.h>

#include "files/file_access.h"
#include "files/wide_text.h"
#include "support/errors.h"

namespace quarlin {

namespace {

bool NotThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME || error == ERROR_INVALID_DRIVE;
}

// What the open `file` is.
FileStatus StatusOfOpen(HANDLE file) {
  FileStatus status;
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    status.kind = FileKind::Special;  // NUL, CON, a pipe
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) {
    status.kind = FileKind::Broken;
    status.error = static_cast<int>(::GetLastError());
    return status;
  }
  status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
  status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // The volume and the file's index name one file, whatever the letter case of its path.
  status.device = info.dwVolumeSerialNumber + 1;
  status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return status;
}

}  // namespace

FileStatus DiskStatus(const std::string& path) {
  FileStatus status;
  if (path.empty()) return status;
  // A device's name is known without opening it: opening COM1 or AUX waits on the port.
  if (IsPipePath(path) || !DeviceNameIn(path).empty()) {
    status.kind = FileKind::Special;
    return status;
  }
  const std::wstring wide = Wide(path);
  // No access asked: only what the file is, which even a file open elsewhere tells.
  const HANDLE file = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (NotThere(error)) return status;  // Missing
    // A file held open without any sharing still has attributes to tell.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
      status.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
      status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      return status;
    }
    status.kind = FileKind::Broken;
    status.error = static_cast<int>(error);
    return status;
  }
  status = StatusOfOpen(file);
  ::CloseHandle(file);
  return status;
}

FileStatus DiskStandardInput() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  if (in == INVALID_HANDLE_VALUE || in == nullptr) return {};
  return StatusOfOpen(in);
}

std::vector<FolderEntry> ListDiskFolder(const std::string& path) {
  const bool ended = !path.empty() && (path.back() == '/' || path.back() == '\\' || path.back() == ':');
  const std::wstring pattern = Wide(path.empty() ? std::string(".\\*") : ended ? path + "*" : path + "\\*");
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};  // an empty root has not even "."
    throw EFOpenError(path, WindowsErrorText(error));
  }
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool folder = !link && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back({Utf8(name), folder, link, false});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

}  // namespace quarlin
