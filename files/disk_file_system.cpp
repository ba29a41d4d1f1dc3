// The real file system behind the one interface the core reaches files through.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/file_system.h"
#include "files/temporary_form_text.h"
#include "support/errors.h"

namespace quarlin {

namespace {

class DiskOutputFile final : public OutputFile {
 public:
  DiskOutputFile(std::string path, bool durable) : writer_(std::move(path), durable) {}
  void Write(std::string_view data) override { writer_.Write(data); }
  void Finish() override { writer_.Finish(); }
  void Commit() override { writer_.Commit(); }

 private:
  ReplacingFileWriter writer_;
};

class DiskFileSystem final : public FileSystem {
 public:
  FileStatus Status(const std::string& path) const override {
    FileStatus status;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      const int error = errno;
      struct stat link {};
      if (error == ENOENT && ::lstat(path.c_str(), &link) != 0) return status;  // Missing
      status.kind = FileKind::Broken;
      status.error = error;
      return status;
    }
    status.kind = S_ISREG(info.st_mode) ? FileKind::Regular : S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Special;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
    return status;
  }

  std::string ReadFile(const std::string& path, std::size_t limit) const override { return ReadWholeFile(path, limit); }
  FileBytes ReadBytes(const std::string& path, std::size_t limit, unsigned threads) const override {
    return ReadWholeFileBytes(path, limit, threads);
  }

  std::string ReadHead(const std::string& path, std::size_t size) const override { return ReadFileHead(path, size); }

  std::vector<FolderEntry> ListFolder(const std::string& path) const override {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) throw EFOpenError(path, SystemErrorText(errno));
    std::vector<FolderEntry> entries;
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::lstat((prefix + entry->d_name).c_str(), &info) != 0) continue;  // gone meanwhile
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_FIFO;
      }
      entries.push_back({std::string(name), type == DT_DIR, type == DT_LNK, type != DT_DIR && type != DT_LNK && type != DT_REG});
    }
    ::closedir(dir);
    return entries;
  }

  std::unique_ptr<OutputFile> Replace(const std::string& path, bool durable) override {
    return std::make_unique<DiskOutputFile>(path, durable);
  }

  std::unique_ptr<TemporaryText> MakeTemporaryText() override { return std::make_unique<TemporaryFormText>(); }
};

}  // namespace

FileSystem& Disk() {
  static DiskFileSystem disk;
  return disk;
}

}  // namespace quarlin
