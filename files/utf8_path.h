// std::filesystem paths made from and turned into the program's UTF-8 text. On Linux a path is its
// bytes; on Windows std::filesystem would take a narrow string in the C library's code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quarlin {

inline std::filesystem::path PathOf(std::string_view utf8) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
#else
  return std::filesystem::path(std::string(utf8));
#endif
}

inline std::string TextOf(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

}  // namespace quarlin
