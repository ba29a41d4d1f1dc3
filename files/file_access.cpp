#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>
#include <utility>

#include "support/errors.h"
#include "files/temporary_files.h"
#include "support/parallel.h"

namespace quarlin {

std::string SystemErrorText(int error) { return std::strerror(error); }

namespace {

// Reads `fd` to its end, or until more than `limit` bytes came; false when reading fails.
bool ReadUpTo(int fd, std::size_t limit, std::string& content) {
  char chunk[1 << 16];
  while (content.size() <= limit) {
    const std::size_t room = limit - content.size();
    const std::size_t want = room >= sizeof chunk ? sizeof chunk : room + 1;
    const ssize_t got = ::read(fd, chunk, want);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

std::string Bytes(std::size_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

// An open file for reading `path`, and what fstat says of it.
struct OpenRead {
  int fd = -1;
  struct stat info {};
};

// Opens `path` for reading as `from` allows (file_access.h): without waiting, then looked at
// through the descriptor, so that what is read is what was checked, even where the name was given
// another file in between. A FIFO the user named is opened again to wait for its writer.
OpenRead OpenForReading(const std::string& path, PathFrom from) {
  OpenRead file;
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file.fd < 0) throw EFOpenError(path, SystemErrorText(errno));
  const auto refuse = [&](const std::string& reason) {
    ::close(file.fd);
    throw EFOpenError(path, reason);
  };
  if (::fstat(file.fd, &file.info) != 0) refuse(SystemErrorText(errno));
  const mode_t kind = file.info.st_mode & S_IFMT;
  if (kind == S_IFREG) return file;
  if (kind == S_IFDIR) refuse("it is a folder");
  if (from == PathFrom::Run) refuse("it is not a regular file");
  if (kind == S_IFIFO) {
    ::close(file.fd);
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) throw EFOpenError(path, SystemErrorText(errno));
    if (::fstat(file.fd, &file.info) != 0) refuse(SystemErrorText(errno));
    if (S_ISDIR(file.info.st_mode)) refuse("it is a folder");
    return file;
  }
  // A device the user named is read as it comes, waiting for its data.
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) refuse(SystemErrorText(errno));
  return file;
}

// Reads the open `file` whole, up to `limit` bytes.
std::string ReadOpenFile(const OpenRead& file, const std::string& path, std::size_t limit) {
  const auto tooLarge = [&] { return ETooLargeError("The file " + path + " is larger than " + Bytes(limit)); };
  std::string content;
  if (S_ISREG(file.info.st_mode)) {
    if (static_cast<std::uintmax_t>(file.info.st_size) > limit) {
      ::close(file.fd);
      throw tooLarge();
    }
    content.reserve(static_cast<std::size_t>(file.info.st_size));
  }
  const bool read = ReadUpTo(file.fd, limit, content);
  const int error = errno;
  ::close(file.fd);
  if (!read) throw EReadError(path, SystemErrorText(error));
  if (content.size() > limit) throw tooLarge();
  return content;
}

}  // namespace

std::string ReadWholeFile(const std::string& path, std::size_t limit, PathFrom from) {
  return ReadOpenFile(OpenForReading(path, from), path, limit);
}

FileBytes ReadWholeFileBytes(const std::string& path, std::size_t limit, unsigned threads, PathFrom from) {
  const OpenRead file = OpenForReading(path, from);
  const struct stat& info = file.info;
  const bool large = threads > 1 && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) <= limit &&
                     static_cast<std::size_t>(info.st_size) >= std::max<std::size_t>(ParallelThreshold(), 1);
  if (!large) return FileBytes(ReadOpenFile(file, path, limit));
  const int fd = file.fd;
  const auto size = static_cast<std::size_t>(info.st_size);
  FileBytes bytes = FileBytes::Room(size);
  // A part of a few megabytes at least for each thread.
  const auto parts = static_cast<unsigned>(std::clamp<std::size_t>(size / (std::size_t{2} << 20), 1, threads));
  std::vector<char> whole(parts, 0);
  RunJobs(parts, [&](unsigned k) {
    std::size_t at = PieceStart(size, parts, k);
    const std::size_t end = PieceStart(size, parts, k + 1);
    while (at < end) {
      const ssize_t got = ::pread(fd, bytes.RoomData() + at, end - at, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      at += static_cast<std::size_t>(got);
    }
    whole[k] = 1;
  });
  char more = 0;
  const bool ended = ::pread(fd, &more, 1, static_cast<off_t>(size)) == 0;
  ::close(fd);
  // A file that changed its size while it was read, or a part that could not be read, is read
  // again the usual way, which says what went wrong.
  if (!ended || std::find(whole.begin(), whole.end(), 0) != whole.end()) return FileBytes(ReadWholeFile(path, limit, from));
  return bytes;
}

std::string ReadFileHead(const std::string& path, std::size_t size) {
  const OpenRead file = OpenForReading(path, PathFrom::Run);
  std::string content;
  const bool read = size == 0 || ReadUpTo(file.fd, size - 1, content);
  const int error = errno;
  ::close(file.fd);
  if (!read) throw EReadError(path, SystemErrorText(error));
  return content;
}

std::string ProgramDir() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "./";
  return DirectoryPart(std::string_view(buffer, static_cast<std::size_t>(length)));
}

namespace {
constexpr std::size_t kWriteBuffer = 1 << 16;

// The file-creation mask, read once: setting it to learn it would change it for a moment for
// every thread of the process.
mode_t ProcessUmask() {
#ifdef __EMSCRIPTEN__
  // The web page's file system in memory has no mask of its own to learn (umask tells 0777).
  return 022;
#endif
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
  }();
  return mask;
}

}  // namespace

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

namespace {

// What stands in the way of replacing the file at `path` (as stat sees it), or nothing.
std::string Unreplaceable(const std::string& path, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  // A file without any write permission is write-protected, for its owner and for root alike.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    return "the file is write-protected";
  return {};
}

}  // namespace

ReplacingFileWriter::ReplacingFileWriter(std::string path, bool durable)
    : path_(std::move(path)), target_(path_), durable_(durable) {
  if (path_.empty()) throw EFCreateError(path_, "no file name");
  struct stat existing {};
  bool exists = ::lstat(path_.c_str(), &existing) == 0;
  if (exists && S_ISLNK(existing.st_mode)) {
    // The link stays; the file it names gets the new content.
    char* resolved = ::realpath(path_.c_str(), nullptr);
    if (resolved == nullptr) {
      const int error = errno;
      throw EFCreateError(path_, error == ENOENT ? "it is a symbolic link to a file that does not exist"
                                                 : SystemErrorText(error));
    }
    target_ = resolved;
    std::free(resolved);
    exists = ::lstat(target_.c_str(), &existing) == 0;
  }
  if (exists) {
    const std::string reason = Unreplaceable(target_, existing);
    if (!reason.empty()) throw EFCreateError(path_, reason);
  }
  const std::string folder = DirectoryPart(target_);
  tempPath_ = folder + "." + TemporaryNameOf(FileNamePart(target_)) + ".XXXXXX";
  fd_ = CreateTemporaryFile(tempPath_);
  if (fd_ < 0) {
    const int error = errno;
    tempPath_.clear();
    // The file itself may be writable: what refuses is its folder, where the new version is made.
    if (error == EACCES || error == EPERM || error == EROFS)
      throw EFCreateError(path_, SystemErrorText(error) + " in the folder " + (folder.empty() ? "." : folder) +
                                     (exists ? ", where the new version is made before it replaces the file" : ""));
    throw EFCreateError(path_, SystemErrorText(error));
  }
  // The new file gets the old one's owner and group where the process may give them (as root,
  // or a group of its own), and its permissions; a new file gets the usual ones. The owner comes
  // first: giving a file away clears its set-user-ID bits.
  mode_t mode = 0;
  if (exists) {
    if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
      [[maybe_unused]] const int grouped = ::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
    }
    mode = existing.st_mode & 07777;
  } else {
    mode = 0666 & ~ProcessUmask();
  }
  ::fchmod(fd_, mode);
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!tempPath_.empty()) RemoveTemporaryFile(tempPath_);
}

void ReplacingFileWriter::WriteFailed(int error) const { throw EWriteError(path_, SystemErrorText(error)); }

void ReplacingFileWriter::Flush() {
  if (!WriteAll(fd_, buffer_)) WriteFailed(errno);
  Wrote(buffer_.size());
  buffer_.clear();
}

void ReplacingFileWriter::Wrote(std::size_t bytes) {
  written_ += bytes;
  // A file that must reach the disk before it replaces the target is sent on its way a few
  // megabytes at a time while the rest is written, so that the sync at the end waits for less.
  // Whether it went is for that sync to tell.
  constexpr std::size_t kSendEvery = std::size_t{4} << 20;
  if (!durable_ || written_ - sent_ < kSendEvery) return;
#if defined(SYNC_FILE_RANGE_WRITE) && !defined(__EMSCRIPTEN__)
  (void)::sync_file_range(fd_, static_cast<off_t>(sent_), static_cast<off_t>(written_ - sent_), SYNC_FILE_RANGE_WRITE);
#endif  // the web page's file system in memory has nothing to send
  sent_ = written_;
}

void ReplacingFileWriter::Write(std::string_view data) {
  if (buffer_.size() + data.size() > kWriteBuffer) {
    Flush();
    if (data.size() > kWriteBuffer) {
      if (!WriteAll(fd_, data)) WriteFailed(errno);
      Wrote(data.size());
      return;
    }
  }
  // The buffer is made only for small pieces: a whole text written at once goes straight to
  // the file.
  if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
  buffer_.append(data);
}

void ReplacingFileWriter::Finish() {
  if (finished_) return;
  Flush();
  if (durable_ && ::fsync(fd_) != 0) WriteFailed(errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) WriteFailed(errno);
  finished_ = true;
  // Nothing more is written; a batch keeps its writers until their files are made theirs.
  std::string().swap(buffer_);
}

void ReplacingFileWriter::Commit() {
  Finish();
  // What lies at the name now is looked at again: it may have changed since the writer began.
  struct stat existing {};
  if (::lstat(target_.c_str(), &existing) == 0) {
    const std::string reason = S_ISREG(existing.st_mode) ? std::string() : Unreplaceable(target_, existing);
    if (!reason.empty()) throw EFCreateError(path_, reason);
  }
  if (!RenameTemporaryFile(tempPath_, target_)) throw EFCreateError(path_, SystemErrorText(errno));
  tempPath_.clear();
}

namespace {

// Whether `folder` (a real path) lists this process's open descriptors: /proc/PID/fd, or the same
// of one of its threads.
bool IsOwnDescriptorFolder(const std::string& folder) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
  if (folder.compare(0, own.size(), own) != 0) return false;
  const std::string rest = folder.substr(own.size());
  if (rest == "fd") return true;
  if (rest.compare(0, 5, "task/") != 0 || rest.size() < 9 || rest.compare(rest.size() - 3, 3, "/fd") != 0) return false;
  const std::string thread = rest.substr(5, rest.size() - 8);
  return !thread.empty() && thread.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int DescriptorOf(const std::string& path) {
  std::string current = path;
  // As many links as the system follows in one path.
  for (int hop = 0; hop < 40; ++hop) {
    const std::string name = FileNamePart(current);
    const std::string folder = DirectoryPart(current);
    if (!name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos) {
      if (char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr)) {
        const bool own = IsOwnDescriptorFolder(real);
        std::free(real);
        if (own) return std::stoi(name);
      }
    }
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length <= 0) return -1;
    const std::string link(target, static_cast<std::size_t>(length));
    current = link[0] == '/' ? link : folder + link;
  }
  return -1;
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

NamedFileWriter::NamedFileWriter(std::string path, bool durable) : path_(std::move(path)) {
  if (const int descriptor = DescriptorOf(path_); descriptor >= 0) {
    // Written as it was opened, never opened anew: opening /dev/fd/N would empty a file the
    // descriptor appends to, and reach a file the descriptor may only read.
    const int flags = ::fcntl(descriptor, F_GETFL);
    const std::string named = "it names descriptor " + std::to_string(descriptor);
    if (flags < 0) throw EFCreateError(path_, named + ", which is not open");
    if ((flags & O_ACCMODE) == O_RDONLY) throw EFCreateError(path_, named + ", which is open for reading only");
    fd_ = descriptor;
    return;
  }
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    // A terminal, /dev/null or a FIFO takes the text as it is; a disk or a socket is no place
    // for it.
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
      throw EFCreateError(path_, S_ISBLK(info.st_mode) ? "it is a block device" : "it is not a regular file");
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw EFCreateError(path_, SystemErrorText(errno));
    ownsFd_ = true;
    // What was opened is what was looked at, or else it is any other file: opening wrote nothing.
    struct stat opened {};
    if (::fstat(fd_, &opened) == 0 && (S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) return;
    ::close(std::exchange(fd_, -1));
    ownsFd_ = false;
  }
  file_ = std::make_unique<ReplacingFileWriter>(path_, durable);
}

NamedFileWriter::~NamedFileWriter() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

void NamedFileWriter::Write(std::string_view data) {
  if (file_) return file_->Write(data);
  if (!WriteAll(fd_, data)) throw EWriteError(path_, SystemErrorText(errno));
}

void NamedFileWriter::Finish() {
  if (file_) file_->Finish();
}

void NamedFileWriter::Commit() {
  if (file_) return file_->Commit();
  if (ownsFd_ && ::close(std::exchange(fd_, -1)) != 0) throw EWriteError(path_, SystemErrorText(errno));
}

}  // namespace quarlin
