// Writing a result to a place the user named, on Windows: "-" is standard output; a device
// (NUL, CON, COM1) or a named pipe takes the text as it is, as /dev/null does on Linux; anything
// else is a file replaced once all of it is written.
#include "cli/output_file.h"

#include <windows.h>

#include <ostream>

#include "files/file_access.h"
#include "files/wide_text.h"
#include "support/errors.h"

namespace quarlin::cli {

namespace {

using Pieces = std::function<void(const std::function<void(std::string_view)>&)>;

void WriteToStream(std::ostream& stream, const Pieces& pieces, const std::string& path) {
  pieces([&](std::string_view text) { stream.write(text.data(), static_cast<std::streamsize>(text.size())); });
  stream.flush();
  if (!stream) throw EWriteError(path, "the stream refused the data");
}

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

void WritePieces(const std::string& path, const Pieces& pieces, Console& console) {
  if (IsStandardOutput(path)) return WriteToStream(console.out, pieces, path);
  if (const HANDLE device = OpenDevice(path); device != INVALID_HANDLE_VALUE) {
    bool written = true;
    DWORD error = 0;
    pieces([&](std::string_view text) {
      while (written && !text.empty()) {
        DWORD put = 0;
        if (!::WriteFile(device, text.data(), static_cast<DWORD>(text.size()), &put, nullptr)) {
          written = false;
          error = ::GetLastError();
        }
        text.remove_prefix(put);
      }
    });
    ::CloseHandle(device);
    if (!written) throw EWriteError(path, WindowsErrorText(error));
    return;
  }
  ReplacingFileWriter writer(path);
  pieces([&](std::string_view text) { writer.Write(text); });
  writer.Commit();
}

}  // namespace

bool IsStandardOutput(const std::string& path) { return path == "-"; }

void WriteOutputFile(const std::string& path, std::string_view text, Console& console) {
  WritePieces(path, [&](const std::function<void(std::string_view)>& write) { write(text); }, console);
}

void WriteOutputFile(const std::string& path, const ResultText& result, Console& console) {
  WritePieces(path, [&](const std::function<void(std::string_view)>& write) { result.WriteTo(write); }, console);
}

}  // namespace quarlin::cli
