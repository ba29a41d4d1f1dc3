// What lies at a path and what a folder holds, from the POSIX calls.
#include "files/disk_entries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/errors.h"

namespace quarlin {

namespace {

FileStatus StatusOf(const struct stat& info) {
  FileStatus status;
  status.kind = S_ISREG(info.st_mode) ? FileKind::Regular : S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Special;
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  return status;
}

}  // namespace

FileStatus DiskStatus(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    FileStatus status;
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(path.c_str(), &link) != 0) return status;  // Missing
    status.kind = FileKind::Broken;
    status.error = error;
    return status;
  }
  return StatusOf(info);
}

FileStatus DiskStandardInput() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return {};
  return StatusOf(info);
}

std::vector<FolderEntry> ListDiskFolder(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) throw EFOpenError(path, SystemErrorText(errno));
  std::vector<FolderEntry> entries;
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    // Some file systems leave the type unknown, so it is asked for each such entry; lstat reports
    // a link as a link, not as its target.
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::lstat((prefix + entry->d_name).c_str(), &info) != 0) continue;  // gone meanwhile
      // DT_FIFO stands here for whatever is no folder, link or regular file, since the entry below
      // records only that it is something else.
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_FIFO;
    }
    entries.push_back({std::string(name), type == DT_DIR, type == DT_LNK, type != DT_DIR && type != DT_LNK && type != DT_REG});
  }
  ::closedir(dir);
  return entries;
}

}  // namespace quarlin
