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

// Opens `path` for reading as `from` allows (file_access.h): a path the run found must be a file
// on disk, and one named after a device (COM1.dfm is the serial port) is never opened at all.
HANDLE OpenForReading(const std::string& path, PathFrom from) {
  if (from == PathFrom::Run) {
    if (const std::string device = DeviceNameIn(path); !device.empty())
      throw EFOpenError(path, "the name stands for the device " + device + " on Windows");
  }
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw EFOpenError(path, SystemErrorText(LastError()));
  if (from == PathFrom::Run && ::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    throw EFOpenError(path, "it is not a regular file");
  }
  return file;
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

std::string ReadWholeFile(const std::string& path, std::size_t limit, PathFrom from) {
  const HANDLE file = OpenForReading(path, from);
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
FileBytes ReadWholeFileBytes(const std::string& path, std::size_t limit, unsigned, PathFrom from) {
  return FileBytes(ReadWholeFile(path, limit, from));
}

std::string ReadFileHead(const std::string& path, std::size_t size) {
  const HANDLE file = OpenForReading(path, PathFrom::Run);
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
  tempPath_ = DirectoryPart(target_) + "." + TemporaryNameOf(FileNamePart(target_)) + ".XXXXXX";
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

int DescriptorOf(const std::string&) { return -1; }

std::string FoldedName(std::string_view name) {
  const std::wstring wide = Wide(name);
  if (wide.empty()) return {};
  std::wstring upper(wide.size() * 2 + 1, L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), static_cast<int>(wide.size()),
                                     upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length <= 0) return Utf8(wide);
  upper.resize(static_cast<std::size_t>(length));
  return Utf8(upper);
}

namespace {

// An open handle of the device or pipe at `path` for writing, or INVALID_HANDLE_VALUE when the
// path names none (a file, a folder, nothing).
HANDLE OpenDevice(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (!IsPipePath(path)) {
    const HANDLE probe = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    const bool device = ::GetFileType(probe) != FILE_TYPE_DISK;
    ::CloseHandle(probe);
    if (!device) return INVALID_HANDLE_VALUE;
  }
  const HANDLE device = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) throw EFCreateError(path, WindowsErrorText(::GetLastError()));
  return device;
}

}  // namespace

// A device (NUL, CON, COM1) or a named pipe takes the text as it is, as /dev/null does on
// Linux; anything else is a file replaced once all of it is written.
NamedFileWriter::NamedFileWriter(std::string path, bool durable) : path_(std::move(path)) {
  if (const HANDLE device = OpenDevice(path_); device != INVALID_HANDLE_VALUE) {
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(device), 0);
    if (fd_ < 0) {
      ::CloseHandle(device);
      throw EFCreateError(path_, "it cannot be written to");
    }
    ownsFd_ = true;
    return;
  }
  file_ = std::make_unique<ReplacingFileWriter>(path_, durable);
}

NamedFileWriter::~NamedFileWriter() {
  if (ownsFd_ && fd_ >= 0) ::_close(fd_);
}

void NamedFileWriter::Write(std::string_view data) {
  if (file_) return file_->Write(data);
  if (!WriteAll(fd_, data)) throw EWriteError(path_, SystemErrorText(LastError()));
}

void NamedFileWriter::Finish() {
  if (file_) file_->Finish();
}

void NamedFileWriter::Commit() {
  if (file_) return file_->Commit();
  if (ownsFd_ && ::_close(std::exchange(fd_, -1)) != 0) throw EWriteError(path_, SystemErrorText(LastError()));
}

}  // namespace quarlin
