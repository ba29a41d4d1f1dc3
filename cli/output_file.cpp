/*
 * Sends a result to the place a path names. Both public overloads wrap their content in a callback
 * that hands out pieces, so a single routine picks the destination without joining the text first.
 * The standard streams are tried by name, then a device or FIFO found by stat; whatever is left
 * goes through a ReplacingFileWriter.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "support/errors.h"
#include "files/file_access.h"

namespace quarlin::cli {

namespace {

bool IsStandardError(const std::string& path) {
  return path == "/dev/stderr" || path == "/dev/fd/2" || path == "/proc/self/fd/2";
}

using Pieces = std::function<void(const std::function<void(std::string_view)>&)>;

void WriteToStream(std::ostream& stream, const Pieces& pieces, const std::string& path) {
  pieces([&](std::string_view text) { stream.write(text.data(), static_cast<std::streamsize>(text.size())); });
  // The flush pushes buffered text out, so that a failure there shows in the test that follows.
  stream.flush();
  if (!stream) throw EWriteError(path, "the stream refused the data");
}

void WritePieces(const std::string& path, const Pieces& pieces, Console& console) {
  if (IsStandardOutput(path)) return WriteToStream(console.out, pieces, path);
  if (IsStandardError(path)) return WriteToStream(console.err, pieces, path);
  struct stat info {};
  // A path that stat cannot find, a regular file and a folder all pass this branch by and go on to
  // the ReplacingFileWriter.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    // A terminal, /dev/null or a FIFO takes the text as it is; a disk or a socket is no place
    // for it.
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
      throw EFCreateError(path, S_ISBLK(info.st_mode) ? "it is a block device" : "it is not a regular file");
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw EFCreateError(path, SystemErrorText(errno));
    bool written = true;
    int error = 0;
    pieces([&](std::string_view text) {
      // The producer cannot be told to stop, so after a failure the remaining pieces are passed
      // over. errno is kept at once, because ::close may change it before the throw.
      if (written && !WriteAll(fd, text)) {
        written = false;
        error = errno;
      }
    });
    ::close(fd);
    if (!written) throw EWriteError(path, SystemErrorText(error));
    return;
  }
  ReplacingFileWriter writer(path);
  pieces([&](std::string_view text) { writer.Write(text); });
  // Reached only when no piece threw: an exception on the way leaves without a commit.
  writer.Commit();
}

}  // namespace

bool IsStandardOutput(const std::string& path) {
  return path == "-" || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

void WriteOutputFile(const std::string& path, std::string_view text, Console& console) {
  WritePieces(path, [&](const std::function<void(std::string_view)>& write) { write(text); }, console);
}

void WriteOutputFile(const std::string& path, const ResultText& result, Console& console) {
  WritePieces(path, [&](const std::function<void(std::string_view)>& write) { result.WriteTo(write); }, console);
}

}  // namespace quarlin::cli
