// The command line hands over to the desktop app beside its executable, and to no other.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::HasSubstr;

// A copy of the program in a folder of its own, where a test decides what stands beside it.
struct Installed {
  TempFolder folder;
  std::string bin = folder / "bin";
  std::string quarlin = bin + "/quarlin";
  Installed() {
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(QUARLIN_EXECUTABLE, quarlin);
  }
  // A stand-in app that tells where it was started from and with what, and ends with 7.
  void FakeApp(const std::string& where) const {
    const std::string app = folder.Write(where, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" >\"" + folder / "started" +
                                                    "\"\nexit 7\n");
    ::chmod(app.c_str(), 0755);
  }
  // The exit code of `command` run by the shell, its standard error in `err`.
  int Run(const std::string& command) {
    const int status = std::system((command + " 2>\"" + folder / "err" + "\" >/dev/null").c_str());
    err = ReadFile(folder / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Started() const { return ReadFile(folder / "started"); }
  std::string err;
};

TEST(DesktopStart, TheAppBesideTheProgramIsStartedWithTheArgumentsPassedOn) {
  QUARLIN_SKIP_UNDER_WINE("the Linux program hands over to the desktop app; the Windows build has none (WindowsPaths)");
  Installed installed;
  installed.FakeApp("bin/quarlin-app");
  EXPECT_EQ(installed.Run(installed.quarlin), 7);  // the app's own exit code: it took the process over
  EXPECT_EQ(installed.Started(), installed.bin + "/quarlin-app|");
  EXPECT_EQ(installed.Run(installed.quarlin + " --open 'A B.dfm'"), 7);
  EXPECT_EQ(installed.Started(), installed.bin + "/quarlin-app|--open|A B.dfm|");

  // Started through a link elsewhere, it is still the app beside the program itself.
  installed.FakeApp("elsewhere/quarlin-app");
  std::filesystem::create_symlink(installed.quarlin, installed.folder / "elsewhere/quarlin");
  EXPECT_EQ(installed.Run(installed.folder / "elsewhere/quarlin"), 7);
  EXPECT_EQ(installed.Started(), installed.bin + "/quarlin-app|");

  // Any other arguments are the command line's.
  std::filesystem::remove(installed.folder / "started");
  for (const char* args : {" --version", " --open", " --open a.dfm b.dfm", " convert"}) {
    EXPECT_NE(installed.Run(installed.quarlin + args), 7) << args;
    EXPECT_FALSE(std::filesystem::exists(installed.folder / "started")) << args;
  }
}

TEST(DesktopStart, WithoutTheAppBesideItTheProgramSaysSoAndPointsToItsHelp) {
  QUARLIN_SKIP_UNDER_WINE("the Linux program hands over to the desktop app; the Windows build has none (WindowsPaths)");
  Installed installed;
  // One on the PATH and one in the working folder are not it.
  installed.FakeApp("path/quarlin-app");
  installed.FakeApp("quarlin-app");
  const std::string run = "cd \"" + installed.folder.path().string() + "\" && PATH=\"" + installed.folder / "path" +
                          ":$PATH\" " + installed.quarlin;
  for (const char* args : {"", " --open A.dfm"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(installed.Run(run + args), 2);
    EXPECT_THAT(installed.err, HasSubstr("the desktop app is not installed"));
    EXPECT_THAT(installed.err, HasSubstr("quarlin --help"));
    EXPECT_EQ(std::count(installed.err.begin(), installed.err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(installed.folder / "started"));
  }
}

}  // namespace
}  // namespace quarlin::testing
