// The Windows side of the file layer, where no command-line run reaches it: the private
// temporary form text, what Status tells of devices and folders, and the parts of Windows paths.
// Run under Wine; prints each check that fails and exits with 1 when any did.
#include <windows.h>

#include <cstdio>
#include <string>

#include "files/file_system.h"
#include "files/temporary_form_text.h"
#include "files/wide_text.h"

namespace {

int failures = 0;

// A failed check is counted and the run goes on, so one run reports every failure.
void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "file_layer_check: %s\n", what.c_str());
  ++failures;
}

// The temporary form texts of this process in the temporary folder.
std::vector<std::wstring> FormTextFiles() {
  wchar_t folder[MAX_PATH + 2];
  ::GetTempPathW(MAX_PATH + 2, folder);
  // The folder from GetTempPathW ends in a backslash, so names are appended directly. The process
  // id keeps files of other running processes out of the count.
  const std::wstring prefix = std::wstring(folder) + L"quarlin-form-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((prefix + L"*").c_str(), &found);
  // No match also ends here, and the empty list is what the check after the text's scope expects.
  if (search == INVALID_HANDLE_VALUE) return files;
  // FindFirstFileW has already filled `found` with the first match, so it is stored before the
  // next is asked for.
  do files.push_back(std::wstring(folder) + found.cFileName);
  while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return files;
}

}  // namespace

int main() {
  using namespace quarlin;
  {
    // The inner scope matters: the text is destroyed at its closing brace, before the check that
    // its file is gone.
    TemporaryFormText text;
    Check(text.Read().empty(), "a new temporary text is empty");
    std::string why;
    Check(text.Replace("object F: TF\r\nend\r\n", &why), "the first text is written: " + why);
    // The first text has 19 bytes and this one 5, so a file that was overwritten but not cut short
    // would show the old tail when read back.
    Check(text.Replace("Caf\xC3\xA9", &why), "a shorter text replaces it: " + why);
    Check(text.Read() == "Caf\xC3\xA9", "the text read back is the last one written, whole and alone");
    const std::vector<std::wstring> files = FormTextFiles();
    Check(files.size() == 1, "one file in the temporary folder holds the text");
    if (files.size() == 1) {
      // This open shares reading, writing and deleting, so it puts no limit of its own on other
      // handles; a refusal comes from how the text's own handle was opened.
      const HANDLE other = ::CreateFileW(files[0].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
      Check(other == INVALID_HANDLE_VALUE, "no other handle may open the temporary text");
      if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    }
  }
  Check(FormTextFiles().empty(), "the temporary text is gone once closed");

  Check(Disk().Status("NUL").kind == FileKind::Special, "NUL is a device");
  wchar_t folder[MAX_PATH + 2];
  ::GetTempPathW(MAX_PATH + 2, folder);
  const FileStatus temp = Disk().Status(Utf8(folder));
  Check(temp.kind == FileKind::Folder && temp.inode != 0, "the temporary folder is a folder with an identity");
  // Here the folder is missing as well as the file, which Windows reports with a different error
  // from that of a missing file in an existing folder.
  Check(Disk().Status("C:\\no such folder\\x.dfm").kind == FileKind::Missing, "a path that leads nowhere is missing");

  struct Parts {
    const char* path;
    const char* folder;
    const char* name;
  };
  // The folder part keeps its final separator, so folder and name joined give the path again.
  // "C:Main.dfm" has no separator and splits after the colon; with mixed slashes the last of
  // either kind counts.
  for (const Parts& p : {Parts{"C:\\src\\Main.dfm", "C:\\src\\", "Main.dfm"}, Parts{"C:Main.dfm", "C:", "Main.dfm"},
                         Parts{"\\\\server\\share\\x.dfm", "\\\\server\\share\\", "x.dfm"},
                         Parts{"src/sub\\Main.dfm", "src/sub\\", "Main.dfm"}}) {
    Check(DirectoryPart(p.path) == p.folder, std::string("the folder of ") + p.path);
    Check(FileNamePart(p.path) == p.name, std::string("the name of ") + p.path);
  }
  if (failures == 0) std::fprintf(stderr, "file_layer_check: all checks hold\n");
  return failures == 0 ? 0 : 1;
}
