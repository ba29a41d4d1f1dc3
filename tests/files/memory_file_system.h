// A file system held in memory, for the tests that need only files: folders, files, links and
// special files in a map, with the disk's messages, and failures that a test asks for where the
// disk would need a full disk or a broken device to show them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace quarlin::testing {

// A temporary form text in memory; it fails while `failing` holds a reason.
class MemoryTemporaryText final : public TemporaryText {
 public:
  bool Replace(std::string_view text, std::string* why) override;
  std::string Read() const override;

  std::optional<std::string> failing;      // Replace fails with this as the reason
  std::optional<std::string> readFailing;  // Read raises EReadError with this reason
  std::string content;
  int replaced = 0;  // how many times Replace succeeded
};

class MemoryFileSystem final : public FileSystem {
 public:
  // Where a failure is asked for: opening a file or folder, reading it, creating its new
  // version, writing more than `after` bytes of it, or making the new version the file's.
  enum class Step { Open, Read, Create, Write, Commit };

  MemoryFileSystem();

  // Each makes the folders above it and returns the path as given; an existing entry of that
  // name is replaced.
  std::string AddFile(const std::string& path, std::string_view content, bool readOnly = false);
  std::string AddFolder(const std::string& path);
  std::string AddLink(const std::string& path, const std::string& target);
  // A device or a FIFO, which reads as `content`.
  std::string AddSpecial(const std::string& path, std::string_view content = {});
  void Remove(const std::string& path);

  // The content of the file at `path`, links followed; nothing when there is no file there.
  std::optional<std::string> Content(const std::string& path) const;
  // Every path held but the roots, in name order.
  std::vector<std::string> Paths() const;

  // Makes `step` fail for `path` (as given to the call) with `reason`, until Heal.
  void Fail(const std::string& path, Step step, std::string reason = "Input/output error", std::size_t after = 0);
  void Heal() { failures_.clear(); }
  // The temporary texts MakeTemporaryText makes from now on fail with `reason`.
  void FailTemporaryTexts(std::string reason) { temporaryFailure_ = std::move(reason); }

  FileStatus Status(const std::string& path) const override;
  std::string ReadFile(const std::string& path, std::size_t limit = kDefaultSizeLimit,
                       PathFrom from = PathFrom::Run) const override;
  std::string ReadHead(const std::string& path, std::size_t size) const override;
  std::vector<FolderEntry> ListFolder(const std::string& path) const override;
  void MakeFolders(const std::string& path) override;
  std::unique_ptr<OutputFile> Replace(const std::string& path, bool durable = true) override;
  // A special file takes what is written as it is (it keeps the last of it); anything else is
  // replaced.
  std::unique_ptr<OutputFile> WriteNamed(const std::string& path) override;
  std::unique_ptr<TemporaryText> MakeTemporaryText() override;

 private:
  class Output;
  class SpecialOutput;
  enum class Kind { File, Folder, Link, Special };
  struct Node {
    Kind kind = Kind::File;
    std::string content;  // a file's or a special file's; a link's target
    bool readOnly = false;
    std::uint64_t inode = 0;
  };
  struct Failure {
    Step step;
    std::string reason;
    std::size_t after = 0;
  };
  // Where a path leads: the entry it names (`path`, normalized, links resolved as asked), or
  // the system's error number for what stands in the way. ENOENT with `path` set: the folder
  // is there but not the last name.
  struct Found {
    std::string path;
    const Node* node = nullptr;
    int error = 0;
  };

  Found Resolve(const std::string& path, bool followLast) const;
  std::string Add(const std::string& path, Node node);
  const Failure* FailureOf(const std::string& path, Step step) const;
  // The node a file's content is read from, or the error raised.
  const Node& Readable(const std::string& path, PathFrom from) const;

  std::map<std::string, Node> nodes_;
  std::map<std::string, std::vector<Failure>> failures_;
  std::optional<std::string> temporaryFailure_;
  std::uint64_t nextInode_ = 1;
};

}  // namespace quarlin::testing
