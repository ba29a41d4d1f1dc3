/*
 * Converts text between UTF-8 and UTF-16, words system error codes and knows pipe names by their
 * spelling. Both conversions call the system twice, first for the length and then to fill a string
 * of that size. WindowsErrorText fetches its message as UTF-16 and passes it through Utf8.
 */
#include "files/wide_text.h"

#include <windows.h>

namespace quarlin {

std::wstring Wide(std::string_view utf8) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string WindowsErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in `text`, hence the cast and the
  // LocalFree.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                              message.back() == L'.'))
    message.pop_back();
  if (message.empty()) return "system error " + std::to_string(error);
  return Utf8(message);
}

bool IsPipePath(std::string_view path) {
  // Four characters of prefix and the five of "pipe\" make the minimum of 9; //./PIPE/x passes
  // too.
  if (path.size() < 9 || (path[0] != '\\' && path[0] != '/') || (path[1] != '\\' && path[1] != '/') ||
      (path[2] != '.' && path[2] != '?') || (path[3] != '\\' && path[3] != '/'))
    return false;
  std::string pipe(path.substr(4, 5));
  for (char& c : pipe)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return pipe == "pipe\\" || pipe == "pipe/";
}

}  // namespace quarlin
