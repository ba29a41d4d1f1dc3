// A test's stand-in for another program that holds a file open, as an editor or a virus scanner
// does: opens FILE sharing nothing, makes FILE.held to say so, and keeps it for MILLISECONDS.
//   hold_open FILE MILLISECONDS
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::string marker = std::string(argv[1]) + ".held";
  ::CloseHandle(::CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ::Sleep(static_cast<DWORD>(std::atoi(argv[2])));
  ::CloseHandle(file);
  ::DeleteFileA(marker.c_str());
  return 0;
}
