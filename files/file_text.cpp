// The parts of the file layer that are the same on every system: path parts, text lines, the
// names of Windows devices, making folders.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/file_access.h"
#include "files/utf8_path.h"
#include "support/errors.h"

namespace quarlin {

namespace {

// Where the last separator of `path` is: "/", and on Windows also "\\" and the ":" of a drive.
std::size_t LastSeparator(std::string_view path) {
#ifdef _WIN32
  return path.find_last_of("/\\:");
#else
  return path.rfind('/');
#endif
}

}  // namespace

std::string FileNamePart(std::string_view path) {
  const auto slash = LastSeparator(path);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirectoryPart(std::string_view path) {
  const auto slash = LastSeparator(path);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string WindowsDeviceName(std::string_view name) {
  // The name before its first "." (and any blanks before that) is what Windows looks at.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.remove_suffix(1);
  std::string upper;
  for (const char c : base) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (upper == device) return upper;
  // COM1 to COM9 and LPT1 to LPT9, also with the superscript digits Windows takes for 1 to 3.
  if (upper.size() >= 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0)) {
    const std::string digit = upper.substr(3);
    if ((digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
        digit == "\xC2\xB3")
      return upper;
  }
  return {};
}

std::string DeviceNameIn(std::string_view path) {
#ifdef _WIN32
  return WindowsDeviceName(FileNamePart(path));
#else
  (void)path;
  return {};
#endif
}

std::string TemporaryNameOf(std::string_view name) {
  // A name has at most 255 bytes (or UTF-16 units); the new version's adds 8.
  constexpr std::size_t kMost = 200;
  if (name.size() <= kMost) return std::string(name);
  std::size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return std::string(name.substr(0, cut));
}

void MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(PathOf(path), error);
  if (error) throw QuarlinError("Cannot create the folder " + path + ": " + error.message());
}

std::vector<std::string> SplitLines(std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // Where the next `c` is before `limit`, or nullptr.
  const auto find = [](const char* from, const char* limit, char c) {
    return from < limit ? static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(limit - from))) : nullptr;
  };
  std::size_t breaks = 0;
  for (const char* p = begin; (p = find(p, end, '\n')) != nullptr; ++p) ++breaks;
  std::vector<std::string> lines;
  lines.reserve(breaks + 1);
  for (const char* start = begin; start < end;) {
    // A line ends at CR LF, at LF and at a CR alone.
    const char* const newline = find(start, end, '\n');
    const char* const lineEnd = newline != nullptr ? newline : end;
    const char* const cr = find(start, lineEnd, '\r');
    const char* const stop = cr != nullptr ? cr : lineEnd;
    lines.emplace_back(start, static_cast<std::size_t>(stop - start));
    start = stop + (cr != nullptr && cr + 1 == newline ? 2 : 1);
  }
  return lines;
}

}  // namespace quarlin
