// Windows only: the system takes and gives file names and messages as UTF-16, the program
// keeps them in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quarlin {

// UTF-8 to UTF-16 and back; bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The system's text for an error code of GetLastError ("Access is denied."), without its line
// end and full stop, as strerror gives it on Linux.
std::string WindowsErrorText(unsigned long error);

// Whether `path` names a named pipe (\\.\pipe\NAME): opening one, even only to look at it,
// takes the connection its server offers, so it is known by its name instead.
bool IsPipePath(std::string_view path);

}  // namespace quarlin
