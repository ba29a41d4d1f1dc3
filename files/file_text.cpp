// The parts of the file layer that are the same on every system: path parts and text lines.
#include <cstring>

#include "files/file_access.h"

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
