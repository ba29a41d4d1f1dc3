#include "files/temporary_form_text.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/file_access.h"
#include "support/errors.h"

namespace quarlin {

namespace {

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// A new file in `folder` for reading and writing, owner only, that has no name; -1 when none can
// be made there. A $TMPDIR that does not serve is not replaced by another folder: somebody set
// it so that temporary files go there and nowhere else.
int MakeNamelessFile(const std::string& folder) {
  // Never given a name, nor can it be given one later (O_EXCL).
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without O_TMPFILE: a fresh name of its own (mkostemp makes it 0600 and never
  // opens an existing file), removed before anything is written.
  std::string pattern = folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += "quarlin-form-XXXXXX";
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0) return -1;
  if (::unlink(pattern.c_str()) != 0) {
    const int error = errno;
    ::close(named);
    errno = error;
    return -1;
  }
  return named;
}

bool WriteAllAt(int fd, std::string_view data) {
  off_t offset = 0;
  while (!data.empty()) {
    const ssize_t put = ::pwrite(fd, data.data(), data.size(), offset);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
    offset += put;
  }
  return true;
}

}  // namespace

TemporaryFormText::~TemporaryFormText() {
  if (fd_ >= 0) ::close(fd_);
}

bool TemporaryFormText::Replace(std::string_view text, std::string* why) {
  const auto failed = [&](const std::string& folder) {
    if (why != nullptr)
      *why = "Cannot write the form text to a temporary file in " + folder + ": " + SystemErrorText(errno);
    return false;
  };
  if (fd_ < 0) {
    folder_ = TemporaryFolder();
    fd_ = MakeNamelessFile(folder_);
  }
  if (fd_ < 0) return failed(folder_);
  while (::ftruncate(fd_, 0) != 0) {
    if (errno != EINTR) return failed(folder_);
  }
  return WriteAllAt(fd_, text) || failed(folder_);
}

std::string TemporaryFormText::Read() const {
  if (fd_ < 0) return {};
  const auto failed = [this] { return EReadError("a temporary file in " + folder_, SystemErrorText(errno)); };
  struct stat info {};
  if (::fstat(fd_, &info) != 0) throw failed();
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t read = ::pread(fd_, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (read < 0) {
      if (errno == EINTR) continue;
      throw failed();
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  text.resize(got);
  return text;
}

}  // namespace quarlin
