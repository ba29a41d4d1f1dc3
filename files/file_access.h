// Path parts and text lines, and the disk's own file operations behind Disk() (file_system.h):
// reading whole files, and replacing a file without ever leaving it half-written.
#pragma once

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

// The most ReadWholeFile takes when not told otherwise: all there is.
inline constexpr std::size_t kNoSizeLimit = static_cast<std::size_t>(-1);

// The whole file; EFOpenError when it cannot be opened, EReadError when reading fails, and
// ETooLargeError when it holds more than `limit` bytes (a device such as /dev/zero never ends).
std::string ReadWholeFile(const std::string& path, std::size_t limit = kNoSizeLimit);
// The same as bytes; a regular file of ParallelThreshold() bytes or more is read on up to
// `threads` threads, each into its own part of the room, so that the pages are given to them all.
FileBytes ReadWholeFileBytes(const std::string& path, std::size_t limit, unsigned threads);

// At most the first `size` bytes of the file; EFOpenError, EReadError.
std::string ReadFileHead(const std::string& path, std::size_t size);

// The system's text for an error number ("No space left on device").
std::string SystemErrorText(int error);

// Text lines as a text-file loader sees them: a line ends at CR LF, at CR or at LF; a last line
// without an end counts, an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Writes all of `data` to the open file `fd`; false when it cannot.
bool WriteAll(int fd, std::string_view data);

// The folder of the running program, with its trailing "/".
std::string ProgramDir();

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

}  // namespace quarlin
