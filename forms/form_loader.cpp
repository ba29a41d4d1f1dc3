#include "forms/form_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "forms/errors.h"
#include "forms/form_file.h"

namespace quarlin {

namespace {

// An open file descriptor, closed when it goes out of scope.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Deletes and recreates the temporary file in `folder`; -1 when it cannot be made there. A
// read-only file is left alone: it is somebody's wish that it stays as it is.
int RecreateIn(const std::string& folder, std::string& path) {
  path = WithSlash(folder) + kTemporaryFormTextName;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0) return -1;
    ::unlink(path.c_str());
  }
  // Made anew, never through a link that appeared at its name meanwhile.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}

// Creates every missing folder of `path` (which ends with "/").
bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string FallbackTemporaryDir() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return WithSlash(cache) + "quarlin/";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return WithSlash(home) + ".cache/quarlin/";
  return {};
}

bool LoadDFM(const std::string& fileName, LineList& lines, const std::string& programDir) {
  return LoadDFM(fileName, lines, programDir, TextFormOptions{});
}

bool LoadDFM(const std::string& fileName, LineList& lines, const std::string& programDir,
             const TextFormOptions& options) {
  try {
    std::string path;
    int fd = RecreateIn(programDir, path);
    if (fd < 0) {
      const std::string fallback = FallbackTemporaryDir();
      if (fallback.empty() || !MakeFolders(fallback)) return false;
      fd = RecreateIn(fallback, path);
      if (fd < 0) return false;
    }
    OpenFile temporary(fd);

    const std::string bytes = ReadWholeFile(fileName);
    std::string text;
    bool converted = true;
    try {
      ConvertFormFile(bytes, text, options);
    } catch (const QuarlinError&) {
      converted = false;  // what was written before the failure goes into the file all the same
    }
    if (!WriteAll(temporary.fd(), text) || !temporary.Close() || !converted) return false;

    // The lines as a text file loader reads them back, through an opening of their own.
    lines.Clear();
    for (std::string& line : SplitLines(ReadWholeFile(path))) lines.Add(std::move(line));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace quarlin
