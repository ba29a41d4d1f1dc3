// The private temporary form text on Windows: a file in the user's temporary folder
// (GetTempPathW) that no other handle may open while this one has it (no sharing) and that the
// system deletes when it is closed, however the process ends (FILE_FLAG_DELETE_ON_CLOSE).
#include "files/temporary_form_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "files/file_access.h"
#include "files/wide_text.h"
#include "support/errors.h"

namespace quarlin {

namespace {

// The descriptor goes on owning the handle, which is therefore closed through _close only.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

std::wstring TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
  // GetTempPathW returns the length without the closing null, or the size it needs when the buffer
  // is too small: with room for 262, a length up to 261 is a path, and 0 or more than 261 falls
  // back to the current folder.
  return length > 0 && length <= MAX_PATH + 1 ? std::wstring(buffer, length) : std::wstring(L".\\");
}

int MakePrivateFile(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id keeps running processes apart, and the counter, raised at each try, does so
    // for threads and repeated attempts.
    const std::wstring name = folder + L"quarlin-form-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount64() % 100000) + L"-" + std::to_wstring(++counter) + L".tmp";
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_RDWR);
    // Once a descriptor exists it owns the handle; without one the handle is closed here, which
    // also deletes the file.
    if (fd < 0) ::CloseHandle(file);
    return fd;
  }
  return -1;
}

// Reading and writing both move the handle's single file position, so Replace and Read each start
// by returning it to 0.
bool Rewind(HANDLE file) {
  LARGE_INTEGER start{};
  return ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

TemporaryFormText::~TemporaryFormText() {
  if (fd_ >= 0) ::_close(fd_);
}

bool TemporaryFormText::Replace(std::string_view text, std::string* why) {
  const auto failed = [&](const std::string& folder) {
    if (why != nullptr)
      *why = "Cannot write the form text to a temporary file in " + folder + ": " +
             SystemErrorText(static_cast<int>(::GetLastError()));
    return false;
  };
  if (fd_ < 0) {
    const std::wstring folder = TemporaryFolder();
    folder_ = Utf8(folder);
    fd_ = MakePrivateFile(folder);
  }
  if (fd_ < 0) return failed(folder_);
  const HANDLE file = HandleOf(fd_);
  // SetEndOfFile cuts at the current position, so the rewind has to come first; otherwise old text
  // would stay in front of the new.
  if (!Rewind(file) || !::SetEndOfFile(file)) return failed(folder_);
  return WriteAll(fd_, text) || failed(folder_);
}

std::string TemporaryFormText::Read() const {
  if (fd_ < 0) return {};
  const auto failed = [this] {
    return EReadError("a temporary file in " + folder_, SystemErrorText(static_cast<int>(::GetLastError())));
  };
  const HANDLE file = HandleOf(fd_);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size) || !Rewind(file)) throw failed();
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    DWORD read = 0;
    const std::size_t left = text.size() - got;
    // ReadFile counts in a DWORD, so one call asks for at most 1 GiB: 2.5 GiB left takes at least
    // three calls.
    if (!::ReadFile(file, text.data() + got, static_cast<DWORD>(left > (1u << 30) ? (1u << 30) : left), &read, nullptr))
      throw failed();
    if (read == 0) break;
    got += read;
  }
  // Drops the zero bytes that were never filled when the end came before the measured size.
  text.resize(got);
  return text;
}

}  // namespace quarlin
