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

void WriteToStream(std::ostream& stream, std::string_view text, const std::string& path) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.flush();
  if (!stream) throw EWriteError(path, "the stream refused the data");
}

}  // namespace

bool IsStandardOutput(const std::string& path) {
  return path == "-" || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

void WriteOutputFile(const std::string& path, std::string_view text, Console& console) {
  if (IsStandardOutput(path)) return WriteToStream(console.out, text, path);
  if (IsStandardError(path)) return WriteToStream(console.err, text, path);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    // A terminal, /dev/null or a FIFO takes the text as it is; a disk or a socket is no place
    // for it.
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
      throw EFCreateError(path, S_ISBLK(info.st_mode) ? "it is a block device" : "it is not a regular file");
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw EFCreateError(path, SystemErrorText(errno));
    const bool written = WriteAll(fd, text);
    const int error = errno;
    ::close(fd);
    if (!written) throw EWriteError(path, SystemErrorText(error));
    return;
  }
  ReplaceFile(path, text);
}

}  // namespace quarlin::cli
