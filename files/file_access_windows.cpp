// The disk's own file operations on Windows: file names are UTF-8 here and UTF-16 at the system.
#include "files/file_access.h"

#include <io.h>
#include <windows.h>

#include <cstdint>
#include <utility>

#include "files/temporary_files.h"
#include "files/wide_text.h"
#include "support/errors.h"

namespace quarlin {

// An error of GetLastError, which the Windows side of the file layer passes where Linux passes
// errno.
std::string SystemErrorText(int error) { return WindowsErrorText(static_cast<unsigned long>(error)); }

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Reads `file` to its end, or until more than `limit` bytes came; false when reading fails.
bool ReadUpTo(HANDLE file, std::size_t limit, std::string& content) {
  char chunk[1 << 16];
  while (content.size() <= limit) {
    const std::size_t room = limit - content.size();
    const DWORD want = static_cast<DWORD>(room >= sizeof chunk ? sizeof chunk : room + 1);
    DWORD got = 0;
    if (!::ReadFile(file, chunk, want, &got, nullptr)) {
      // A pipe whose writer is gone has ended.
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      return false;
    }
    if (got == 0) break;
    content.append(chunk, got);
  }
  return true;
}

std::string Bytes(std::size_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

}  // namespace

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
  const HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) throw EFOpenError(path, SystemErrorText(LastError()));
  const auto tooLarge = [&] { return ETooLargeError("The file " + path + " is larger than " + Bytes(limit)); };
  std::string content;
  LARGE_INTEGER size{};
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size)) {
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
      ::CloseHandle(file);
      throw tooLarge();
    }
    content.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  const bool read = ReadUpTo(file, limit, content);
  const int error = LastError();
  ::CloseHandle(file);
  if (!read) throw EReadError(path, SystemErrorText(error));
  if (content.size() > limit) throw tooLarge();
  return content;
}

// Read on one thread: the parts of a large file are read on several on Linux only.
FileBytes ReadWholeFileBytes(const std::string& path, std::size_t limit, unsigned) {
  return FileBytes(ReadWholeFile(path, limit));
}

std::string ReadFileHead(const std::string& path, std::size_t size) {
  const HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) throw EFOpenError(path, SystemErrorText(LastError()));
  std::string content;
  const bool read = size == 0 || ReadUpTo(file, size - 1, content);
  const int error = LastError();
  ::CloseHandle(file);
  if (!read) throw EReadError(path, SystemErrorText(error));
  return content;
}

std::string ProgramDir() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return ".\\";
    if (length < buffer.size()) return DirectoryPart(Utf8(std::wstring_view(buffer.data(), length)));
    buffer.resize(buffer.size() * 2);
  }
}

bool WriteAll(int fd, std::string_view data) {
  const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (file == INVALID_HANDLE_VALUE) return false;
  while (!data.empty()) {
    const DWORD piece = static_cast<DWORD>(data.size() > (1u << 30) ? (1u << 30) : data.size());
    DWORD put = 0;
    if (!::WriteFile(file, data.data(), piece, &put, nullptr)) return false;
    data.remove_prefix(put);
  }
  return true;
}

namespace {
constexpr std::size_t kWriteBuffer = 1 << 16;

// What stands in the way of replacing the file with the attributes `attributes`, or nothing.
// A read-only file is refused as a write-protected one is on Linux: somebody made it so.
std::string Unreplaceable(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  if (attributes & FILE_ATTRIBUTE_READONLY) return "the file is read-only";
  return {};
}

// What lies at `path`: its attributes, or INVALID_FILE_ATTRIBUTES when there is nothing; a device
// (NUL, CON, COM1) counts as no regular file.
DWORD AttributesOf(const std::string& path, bool& device) {
  device = false;
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return attributes;
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    device = ::GetFileType(file) != FILE_TYPE_DISK;
    ::CloseHandle(file);
  }
  return attributes;
}

// Only a regular file that may be written is replaced: a device, a folder or a read-only file at
// the name fails the writer, named by `path` as the user gave it.
void RefuseUnreplaceable(const std::string& target, const std::string& path) {
  bool device = false;
  const DWORD attributes = AttributesOf(target, device);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (device) throw EFCreateError(path, "it is not a regular file");
  const std::string reason = Unreplaceable(attributes);
  if (!reason.empty()) throw EFCreateError(path, reason);
}

}  // namespace

ReplacingFileWriter::ReplacingFileWriter(std::string path, bool durable)
    : path_(std::move(path)), target_(path_), durable_(durable) {
  if (path_.empty()) throw EFCreateError(path_, "no file name");
  RefuseUnreplaceable(target_, path_);
  tempPath_ = DirectoryPart(target_) + "." + FileNamePart(target_) + ".XXXXXX";
  fd_ = CreateTemporaryFile(tempPath_);
  if (fd_ < 0) {
    const int error = LastError();
    tempPath_.clear();
    throw EFCreateError(path_, SystemErrorText(error));
  }
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (fd_ >= 0) ::_close(fd_);
  if (!tempPath_.empty()) RemoveTemporaryFile(tempPath_);
}

void ReplacingFileWriter::WriteFailed(int error) const { throw EWriteError(path_, SystemErrorText(error)); }

void ReplacingFileWriter::Flush() {
  if (!WriteAll(fd_, buffer_)) WriteFailed(LastError());
  buffer_.clear();
}

void ReplacingFileWriter::Write(std::string_view data) {
  if (buffer_.size() + data.size() > kWriteBuffer) {
    Flush();
    if (data.size() > kWriteBuffer) {
      if (!WriteAll(fd_, data)) WriteFailed(LastError());
      return;
    }
  }
  if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
  buffer_.append(data);
}

void ReplacingFileWriter::Finish() {
  if (finished_) return;
  Flush();
  if (durable_ && !::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)))) WriteFailed(LastError());
  const int fd = std::exchange(fd_, -1);
  if (::_close(fd) != 0) WriteFailed(LastError());
  finished_ = true;
  std::string().swap(buffer_);
}

void ReplacingFileWriter::Commit() {
  Finish();
  // What lies at the name now is looked at again: it may have changed since the writer began.
  RefuseUnreplaceable(target_, path_);
  if (!RenameTemporaryFile(tempPath_, target_)) throw EFCreateError(path_, SystemErrorText(LastError()));
  tempPath_.clear();
}

}  // namespace quarlin
