// How the command line ends when it is told to stop, on Windows: Ctrl+C and Ctrl+Break at the
// console, and the console window closed (or the user logging off, the system shutting down).
#include "cli/interrupts.h"

#include <windows.h>

#include <cstring>

#include "files/temporary_files.h"

namespace quarlin::cli {

namespace {

// Whether standard error is a console that takes the terminal's escapes (the progress bar's).
bool ErrorIsTerminal() {
  DWORD mode = 0;
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  return ::GetConsoleMode(err, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// Runs on a thread the system starts for it while the others go on.
BOOL WINAPI Stop(DWORD event) {
  RemoveAllTemporaryFilesForExit();
  const char* name = event == CTRL_C_EVENT ? "Ctrl+C" : event == CTRL_BREAK_EVENT ? "Ctrl+Break" : "closing the console";
  char message[128] = "";
  if (ErrorIsTerminal()) std::strcat(message, "\r\x1b[K");
  std::strcat(message, "quarlin: stopped by ");
  std::strcat(message, name);
  std::strcat(message, "; no half-written file is left behind\n");
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)), &written, nullptr);
  // As a shell tells SIGINT (Ctrl+C and Ctrl+Break) and SIGHUP (the console gone) on Linux.
  ::ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
  return TRUE;
}

}  // namespace

void HandleInterrupts() { ::SetConsoleCtrlHandler(Stop, TRUE); }

}  // namespace quarlin::cli
