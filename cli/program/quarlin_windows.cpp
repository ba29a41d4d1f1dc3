// The command line's program on Windows: the arguments come from the system as UTF-16 and are
// taken as UTF-8; standard input, output and error pass bytes unchanged (no CR added before LF),
// and a console shows UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/desktop_app.h"
#include "cli/interrupts.h"
#include "cli/quarlin_cli.h"
#include "files/wide_text.h"

namespace {

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(quarlin::Utf8(wide[i]));
  if (wide != nullptr) ::LocalFree(wide);
  return args;
}

// Whether standard error is a console that draws the progress bar: one that takes the
// terminal's escapes (Windows Terminal, and the console of Windows 10 and later once asked).
// Elsewhere the progress is a line a file, as on Linux when standard error is no terminal.
bool ErrorIsTerminal() {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(err, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  return ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  if (quarlin::cli::WantsDesktopApp(args)) return quarlin::cli::StartDesktopApp(nullptr, std::cerr);
  quarlin::cli::HandleInterrupts();
  if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) ::SetConsoleOutputCP(CP_UTF8);
  if (IsConsole(STD_INPUT_HANDLE)) ::SetConsoleCP(CP_UTF8);
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // The answers of --strings ask come from the console when the form comes from standard input.
  std::ifstream terminal("CONIN$");
  quarlin::cli::Console console{std::cin, std::cout, std::cerr, terminal ? &terminal : nullptr, ErrorIsTerminal()};
  return quarlin::cli::RunCommandLine(args, console);
}
