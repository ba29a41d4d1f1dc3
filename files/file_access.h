// Path parts and text lines, and the disk's own file operations behind Disk() (file_system.h):
// reading whole files, and replacing a file without ever leaving it half-written.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_bytes.h"

namespace quarlin {

// The text after the last "/" (the whole path when it has none); on Windows a "\\" or the ":"
// after a drive letter ends a folder as well.
std::string FileNamePart(std::string_view path);
// Everything up to and including the last "/" (empty when there is none), or on Windows the last
// "\\" or drive's ":".
std::string DirectoryPart(std::string_view path);

// No limit at all, where a caller bounds what it reads itself.
inline constexpr std::size_t kNoSizeLimit = static_cast<std::size_t>(-1);
// The most a read takes when not told otherwise (the command line's --max-size by default).
inline constexpr std::size_t kDefaultSizeLimit = std::size_t{1} << 30;

// Who gave the path a read is for. A path the run found itself (a form file in a folder it
// walked, the Pascal file beside a form, a file at an output's place) is read only where it is a
// regular file, and opening it never waits: a FIFO put there would hold the run for ever. A path
// the user named may also be a FIFO or a device, read as it comes (bounded all the same).
enum class PathFrom { Run, User };

// The whole file; EFOpenError when it cannot be opened or is not what `from` allows, EReadError
// when reading fails, and ETooLargeError when it holds more than `limit` bytes (a device such as
// /dev/zero never ends).
std::string ReadWholeFile(const std::string& path, std::size_t limit = kDefaultSizeLimit, PathFrom from = PathFrom::Run);
// The same as bytes; a regular file of ParallelThreshold() bytes or more is read on up to
// `threads` threads, each into its own part of the room, so that the pages are given to them all.
FileBytes ReadWholeFileBytes(const std::string& path, std::size_t limit, unsigned threads, PathFrom from = PathFrom::Run);

// At most the first `size` bytes of the regular file at `path`; EFOpenError, EReadError.
std::string ReadFileHead(const std::string& path, std::size_t size);

// The system's text for an error number ("No space left on device").
std::string SystemErrorText(int error);

// Makes the folder at `path` and the folders above it that are missing; QuarlinError with the
// folder and the reason when it cannot.
void MakeFolders(const std::string& path);

// A file's name as a file system that ignores letter case compares it (those of Windows and
// macOS, where projects go): ASCII letters folded, and on Windows every letter as the system
// folds it.
std::string FoldedName(std::string_view name);

// The Windows device that a file name stands for whatever its folder and extension ("CON",
// "COM1", "CONIN$"; "AUX" for "aux.dfm"), or empty. Opening such a name opens the device.
std::string WindowsDeviceName(std::string_view name);
// The device the last name of `path` stands for where that is so (on Windows), else empty.
std::string DeviceNameIn(std::string_view path);

// The open descriptor of this process that `path` names (/dev/stdin, /dev/fd/N,
// /proc/self/fd/N, or a link to one of them), or -1 where it names none (always on Windows).
int DescriptorOf(const std::string& path);

// Text lines as a text-file loader sees them: a line ends at CR LF, at CR or at LF; a last line
// without an end counts, an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Writes all of `data` to the open file `fd`; false when it cannot.
bool WriteAll(int fd, std::string_view data);

// The folder of the running program, with its trailing "/".
std::string ProgramDir();

// The part of a file's name that the name of its new version beside it takes (".NAME.XXXXXX"):
// all of it, or its start where the whole would make that name longer than a name may be.
std::string TemporaryNameOf(std::string_view name);

// Writes a new version of a file beside it and renames it over the file only once everything
// is written, so that a failure part-way leaves an existing file as it was. Only a regular file
// is ever replaced: a symbolic link is followed to the file it names, which is replaced in its
// own folder; anything else (a folder, a device, a FIFO, a socket) is refused. The file beside
// it is removed on failure, and also when the program is interrupted (temporary_files.h).
class ReplacingFileWriter {
 public:
  // EFCreateError, with the reason, when the file cannot be created, is write-protected or is
  // not a regular file. With `durable`, the data reaches the disk before it replaces the file; a
  // batch of many files leaves that to the system, as compilers do with their outputs.
  explicit ReplacingFileWriter(std::string path, bool durable = true);
  ~ReplacingFileWriter();
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

  // EWriteError when the data cannot be written.
  void Write(std::string_view data);
  // Puts all of the data on disk beside the file, without replacing it yet.
  void Finish();
  // Finishes, then makes the new content the file's; EWriteError or EFCreateError on failure.
  void Commit();

 private:
  void Flush();
  void Wrote(std::size_t bytes);
  [[noreturn]] void WriteFailed(int error) const;
  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced: the path, or the file its link names
  bool durable_ = true;
  bool finished_ = false;
  std::string tempPath_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t written_ = 0;  // the bytes written to the file so far
  std::size_t sent_ = 0;     // those of them sent on to the disk ahead of the sync
};

// Writes a result where the user named it (-o, --report): into the open descriptor the path
// names, as it was opened (one opened for appending is appended to), or into a character device
// or a FIFO as it is, never replacing them; anything else through a ReplacingFileWriter.
// EFCreateError for a descriptor open for reading only or not open at all, a block device, a
// socket or a folder.
class NamedFileWriter {
 public:
  explicit NamedFileWriter(std::string path, bool durable = true);
  ~NamedFileWriter();
  NamedFileWriter(const NamedFileWriter&) = delete;
  NamedFileWriter& operator=(const NamedFileWriter&) = delete;

  // EWriteError when the data cannot be written.
  void Write(std::string_view data);
  // Written through for a descriptor or device; put on disk beside a file.
  void Finish();
  // Finishes, and for a file makes the new content the file's.
  void Commit();

 private:
  std::string path_;
  std::unique_ptr<ReplacingFileWriter> file_;
  int fd_ = -1;          // the descriptor or device written into
  bool ownsFd_ = false;  // opened here, so closed here
};

}  // namespace quarlin
