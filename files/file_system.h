// The one way the core reaches files: loading form files and Pascal files, saving the generated
// code, writing a result where the user named it, the private temporary form text, and walking
// folders and making them for a batch. `Disk()` is the real file system; the tests that need only
// files give a file system held in memory instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_bytes.h"
#include "files/file_access.h"

namespace quarlin {

// What a path names, links followed. Special: a device, a FIFO or a socket. Broken: a link that
// leads nowhere (or in a loop), or a name that cannot be looked at (`error` tells why).
enum class FileKind { Missing, Regular, Folder, Special, Broken };

struct FileStatus {
  FileKind kind = FileKind::Missing;
  std::uint64_t size = 0;
  // Which file it is, where the file system tells: two paths with the same device and inode
  // name one file. Both 0 where it does not.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  int error = 0;  // the system's error number for Broken
};

struct FolderEntry {
  std::string name;
  // What the name is in itself; a link is followed by asking Status of its path.
  bool folder = false;
  bool link = false;
  bool special = false;  // a device, a FIFO or a socket
};

// A file being written beside its target, replacing it only once all of it is written
// (ReplacingFileWriter on the disk).
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // EWriteError when the data cannot be written.
  virtual void Write(std::string_view data) = 0;
  // Puts all the data beside the target without replacing it yet.
  virtual void Finish() = 0;
  // Finishes, then makes the new content the target's; EWriteError or EFCreateError.
  virtual void Commit() = 0;
};

// The form text on its way into the left pane, private to the process (TemporaryFormText on the
// disk): replaced whole at each load and read back from there.
class TemporaryText {
 public:
  virtual ~TemporaryText() = default;
  // False when it cannot be made or written, with the folder and the reason in `*why`.
  virtual bool Replace(std::string_view text, std::string* why) = 0;
  // The whole content; EReadError when reading fails.
  virtual std::string Read() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual FileStatus Status(const std::string& path) const = 0;
  // What standard input is, as Status tells of a path; Missing where it cannot be told.
  virtual FileStatus StandardInput() const { return {}; }
  // The whole file, where it is what `from` allows (file_access.h: a path the run found must
  // name a regular file); EFOpenError, EReadError, and ETooLargeError past `limit` bytes.
  virtual std::string ReadFile(const std::string& path, std::size_t limit = kDefaultSizeLimit,
                               PathFrom from = PathFrom::Run) const = 0;
  // The same, for a form file, which may be large enough to be read on up to `threads` threads.
  virtual FileBytes ReadBytes(const std::string& path, std::size_t limit, unsigned threads,
                              PathFrom from = PathFrom::Run) const {
    (void)threads;
    return FileBytes(ReadFile(path, limit, from));
  }
  // At most the first `size` bytes of a regular file; EFOpenError, EReadError.
  virtual std::string ReadHead(const std::string& path, std::size_t size) const = 0;
  // The entries of a folder but "." and "..", in no given order; EFOpenError with the reason.
  virtual std::vector<FolderEntry> ListFolder(const std::string& path) const = 0;
  // Makes a folder and the folders above it that are missing; QuarlinError with the reason.
  virtual void MakeFolders(const std::string& path) = 0;
  // A new version of a regular file (or of the file a link names); EFCreateError with the
  // reason when it cannot be made or the path names anything else. With `durable`, the data
  // reaches the disk before it replaces the file.
  virtual std::unique_ptr<OutputFile> Replace(const std::string& path, bool durable = true) = 0;
  // Where the user named a result to go: the open descriptor the path names, written as it was
  // opened; a device or a FIFO, written as it is; or else a file replaced as Replace does.
  // EFCreateError where it cannot be any of them.
  virtual std::unique_ptr<OutputFile> WriteNamed(const std::string& path) = 0;
  // The open descriptor of the process a path names (/dev/stdout, /dev/fd/N), or -1.
  virtual int DescriptorOf(const std::string& path) const {
    (void)path;
    return -1;
  }
  // A new private temporary text, made at its first Replace.
  virtual std::unique_ptr<TemporaryText> MakeTemporaryText() = 0;
};

// The real file system.
FileSystem& Disk();

// `path` itself when it names a file (anything but a folder, links followed); otherwise a file in
// the same folder whose name differs from it only in the letter case of ASCII letters (the first
// in name order), since form files come from a file system that did not tell the two apart.
std::optional<std::string> FindFileIgnoringCase(const std::string& path, const FileSystem& files = Disk());

}  // namespace quarlin
