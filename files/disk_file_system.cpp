// The real file system behind the one interface the core reaches files through; what the disk
// says of a path comes from each system's own calls (files/disk_entries.h).
#include "files/disk_entries.h"
#include "files/file_system.h"
#include "files/temporary_form_text.h"

namespace quarlin {

namespace {

// An output file over one of the disk's writers (file_access.h).
template <typename Writer>
class DiskOutputFile final : public OutputFile {
 public:
  template <typename... Arguments>
  explicit DiskOutputFile(Arguments&&... arguments) : writer_(std::forward<Arguments>(arguments)...) {}
  void Write(std::string_view data) override { writer_.Write(data); }
  void Finish() override { writer_.Finish(); }
  void Commit() override { writer_.Commit(); }

 private:
  Writer writer_;
};

class DiskFileSystem final : public FileSystem {
 public:
  FileStatus Status(const std::string& path) const override { return DiskStatus(path); }

  FileStatus StandardInput() const override { return DiskStandardInput(); }

  std::string ReadFile(const std::string& path, std::size_t limit, PathFrom from) const override {
    return ReadWholeFile(path, limit, from);
  }
  FileBytes ReadBytes(const std::string& path, std::size_t limit, unsigned threads, PathFrom from) const override {
    return ReadWholeFileBytes(path, limit, threads, from);
  }

  std::string ReadHead(const std::string& path, std::size_t size) const override { return ReadFileHead(path, size); }

  std::vector<FolderEntry> ListFolder(const std::string& path) const override { return ListDiskFolder(path); }

  void MakeFolders(const std::string& path) override { quarlin::MakeFolders(path); }

  std::unique_ptr<OutputFile> Replace(const std::string& path, bool durable) override {
    return std::make_unique<DiskOutputFile<ReplacingFileWriter>>(path, durable);
  }

  std::unique_ptr<OutputFile> WriteNamed(const std::string& path) override {
    return std::make_unique<DiskOutputFile<NamedFileWriter>>(path);
  }

  int DescriptorOf(const std::string& path) const override { return quarlin::DescriptorOf(path); }

  std::unique_ptr<TemporaryText> MakeTemporaryText() override { return std::make_unique<TemporaryFormText>(); }
};

}  // namespace

FileSystem& Disk() {
  static DiskFileSystem disk;
  return disk;
}

}  // namespace quarlin
