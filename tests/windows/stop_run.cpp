// A batch held in the middle, for the test of stopping it: starts quarlin.exe on a batch whose
// first form is a named pipe that nothing writes, so that the other forms wait written beside
// their targets until the run is stopped from outside; then tells how it ended and whether it
// left anything in OUTDIR. Exits with 0 when it ended with 130 and left nothing.
//   stop_run QUARLIN_EXE OUTDIR FORM...
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int FilesIn(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  int count = 0;
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") ++count;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string pipeName = "\\\\.\\pipe\\quarlin-stop-run-" + std::to_string(::GetCurrentProcessId()) + ".dfm";
  const HANDLE pipe = ::CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 3;
  std::string command = std::string("\"") + argv[1] + "\" convert " + pipeName + " -j 4 -d " + argv[2];
  for (int i = 3; i < argc; ++i) command += std::string(" ") + argv[i];
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return 4;
  if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "stop_run: the run was not stopped\n");
    ::TerminateProcess(process.hProcess, 1);
    return 1;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  const int left = FilesIn(argv[2]);
  std::fprintf(stderr, "stop_run: exit %lu, %d files left in %s\n", code, left, argv[2]);
  ::CloseHandle(pipe);
  return code == 130 && left == 0 ? 0 : 1;
}
