// The real file system behind the one interface the core reaches files through; what the disk
// says of a path comes from each system's own calls (files/disk_entries.h).
#include "files/disk_entries.h"
#include "files/file_system.h"
#include "files/temporary_form_text.h"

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
  FileStatus Status(const std::string& path) const override { return DiskStatus(path); }

  std::string ReadFile(const std::string& path, std::size_t limit) const override { return ReadWholeFile(path, limit); }
  FileBytes ReadBytes(const std::string& path, std::size_t limit, unsigned threads) const override {
    return ReadWholeFileBytes(path, limit, threads);
  }

  std::string ReadHead(const std::string& path, std::size_t size) const override { return ReadFileHead(path, size); }

  std::vector<FolderEntry> ListFolder(const std::string& path) const override { return ListDiskFolder(path); }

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
