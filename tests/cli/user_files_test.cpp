// The user's files through the command line: what a run may replace, where it writes, which
// paths it takes for one file, how it ends when stopped, and what it tells.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "cli/own_outputs.h"
#include "readers/unicode.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const char kHandWritten[] = "unit Main;\n\ninterface\n\nuses Forms, StdCtrls;\n\nimplementation\n\nend.\n";

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A process of its own, its standard output and error in a file: the real program, or the
// command line run in the child (where it can take another user's rights).
struct ChildOptions {
  bool unprivileged = false;  // as the user "nobody" when run as root
  rlim_t fileSizeLimit = 0;   // RLIMIT_FSIZE, when not 0
  // A folder mounted over another (a bind mount) in a mount namespace of the child's own, where
  // the child may make one; the child ends with 124 where it may not.
  std::pair<std::string, std::string> bind = {};
  // Standard output and error go into a pipe that nobody reads.
  bool brokenPipe = false;
};

class Child {
 public:
  using Options = ChildOptions;
  // The real program.
  Child(std::vector<std::string> args, const std::string& errFile, Options options = {})
      : Child(errFile, options, [args]() mutable {
          args.insert(args.begin(), QUARLIN_EXECUTABLE);
          std::vector<char*> argv;
          for (auto& arg : args) argv.push_back(arg.data());
          argv.push_back(nullptr);
          ::execv(argv[0], argv.data());
          return 123;
        }) {}
  // The command line in the child.
  static int InProcess(const std::vector<std::string>& args, const std::string& errFile, Options options = {}) {
    Child child(errFile, options, [&] {
      cli::Console console{std::cin, std::cout, std::cerr, nullptr};
      const int code = cli::RunCommandLine(args, console);
      std::cerr.flush();
      return code;
    });
    return child.Wait();
  }
  ~Child() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  pid_t pid() const { return pid_; }
  // The exit code, or 1000 + the signal that ended it.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  // The same, or -1 once `limit` has passed, when the child is ended: a run that hangs.
  int WaitAtMost(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        Wait();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

 private:
  template <typename Body>
  Child(const std::string& errFile, Options options, Body body) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int in = ::open("/dev/null", O_RDONLY);
    if (err < 0 || in < 0 || ::dup2(err, 2) < 0 || ::dup2(err, 1) < 0 || ::dup2(in, 0) < 0) ::_exit(120);
    int pipe[2];
    if (options.brokenPipe && (::pipe(pipe) != 0 || ::close(pipe[0]) != 0 || ::dup2(pipe[1], 1) < 0 || ::dup2(pipe[1], 2) < 0))
      ::_exit(125);
    if (options.unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(121);
    if (!options.bind.first.empty() &&
        (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         ::mount(options.bind.first.c_str(), options.bind.second.c_str(), nullptr, MS_BIND, nullptr) != 0))
      ::_exit(124);
    if (options.fileSizeLimit != 0) {
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
    }
    ::_exit(body());
  }
  pid_t pid_ = -1;
  bool waited_ = false;
};

// A folder that the user "nobody" may use too, for the children that run as that user.
void OpenToAll(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms::all & ~fs::perms::others_exec &
                                                                              ~fs::perms::group_exec & ~fs::perms::owner_exec);
  fs::permissions(folder, fs::perms::all);
}

TEST(UserFiles, ABatchKeepsTheFormsOwnUnitAndReplacesOnlyWhatItWrote) {
  TempFolder folder;
  folder.Write("Main.dfm", ButtonForm("Main"));
  const std::string unit = folder.Write("Main.pas", kHandWritten);
  const std::string dir = folder.path().string();
  Cli first({"convert", "-r", dir, "--unit", "-q"});
  ASSERT_EQ(first.code, 0) << first.err.str();
  EXPECT_EQ(ReadFile(unit), kHandWritten);
  // The result stands beside the form under a name of its own, as a unit named to match with the
  // form's uses clause.
  const std::string result = ReadFile(folder / "Main_rt.pas");
  EXPECT_THAT(result, StartsWith("unit Main_rt;\r\n\r\ninterface\r\n\r\nuses Forms, StdCtrls;\r\n"));
  // What it wrote itself it replaces in a later run.
  folder.Write("Main.dfm", ButtonForm("Changed"));
  ASSERT_EQ(Cli({"convert", "-r", dir, "--unit", "-q"}).code, 0);
  EXPECT_THAT(ReadFile(folder / "Main_rt.pas"), HasSubstr("CreateForm_Changed"));

  // A file of the user's at an output's place, beside the form or under -d, stays as it is
  // unless --force is given; the other forms go on with -k.
  folder.Write("Main_rt.pas", "my own notes\n");
  folder.Write("out/Main.pas", kHandWritten);
  folder.Write("Other.dfm", ButtonForm("Other"));
  struct Case {
    std::vector<std::string> args;
    std::string kept;
  };
  const Case cases[] = {
      {{"convert", folder / "Main.dfm"}, folder / "Main_rt.pas"},
      {{"convert", folder / "Main.dfm", "-d", folder / "out"}, folder / "out/Main.pas"},
  };
  for (const auto& c : cases) {
    const std::string before = ReadFile(c.kept);
    auto args = c.args;
    args.insert(args.end(), {folder / "Other.dfm", "-k"});
    Cli refused(args);
    EXPECT_EQ(refused.code, 1) << c.kept;
    EXPECT_THAT(refused.err.str(), HasSubstr(c.kept + " exists and was not written by quarlin; it is left as it is "
                                                      "(--force replaces it)"));
    EXPECT_THAT(refused.err.str(), HasSubstr("2 files: 1 converted, 1 failed"));
    EXPECT_EQ(ReadFile(c.kept), before);
    args.push_back("--force");
    Cli forced(args);
    EXPECT_EQ(forced.code, 0) << forced.err.str();
    EXPECT_THAT(ReadFile(c.kept), HasSubstr("CreateForm_Changed"));
  }
  // Written into the form's own folder, the unit would replace the companion file it reads.
  Cli companion({"convert", "-r", dir, "-d", dir, "--unit", "--force"});
  EXPECT_EQ(companion.code, 1);
  EXPECT_THAT(companion.err.str(), HasSubstr("failed " + (folder / "Main.dfm") + ": the output of " + (folder / "Main.dfm") +
                                             " would replace " + unit + ", which is read for " + (folder / "Main.dfm")));
  EXPECT_EQ(ReadFile(unit), kHandWritten);

  // The form text of `text` is recognised as such too.
  folder.Write("Main.txt", "notes\n");
  EXPECT_EQ(Cli({"text", folder / "Main.dfm", folder / "Other.dfm", "-k", "-q"}).code, 1);
  EXPECT_EQ(ReadFile(folder / "Main.txt"), "notes\n");
  EXPECT_EQ(ReadFile(folder / "Other.txt"), ButtonForm("Other"));
  folder.Write("Other.dfm", ButtonForm("Other2"));
  EXPECT_EQ(Cli({"text", folder / "Other.dfm", "-d", dir}).code, 0);
  EXPECT_EQ(ReadFile(folder / "Other.txt"), ButtonForm("Other2"));
}

TEST(UserFiles, WhatQuarlinWroteIsToldApartFromTheUsersFiles) {
  struct Case {
    const char* text;
    bool formText;
    bool ours;
  };
  const Case cases[] = {
      {"{** Runtime Form Creation Procedure - Parsed from Main.dfm **}\r\n\r\nProcedure CreateForm_Main;\r\n", false, true},
      {"//** Runtime Form Creation Procedure - Parsed from x{y.dfm **\r\n", false, true},
      {"unit Main_rt;\r\n\r\ninterface\r\n\r\nuses\r\n  Forms;\r\n\r\nProcedure CreateForm_Main;\r\n\r\nimplementation\r\n\r\n"
       "{** Runtime Form Creation Procedure - Parsed from Main.dfm **}\r\n",
       false, true},
      {kHandWritten, false, false},
      // The header somewhere further down, as in a unit that took in a generated procedure.
      {"unit Main;\n\ninterface\n\nimplementation\n\nuses Forms;\n\n{** Runtime Form Creation Procedure - Parsed from "
       "Main.dfm **}\n",
       false, false},
      {"", false, false},
      {"object Main: TMain\r\nend\r\n", true, true},
      {"inherited Main: TMain\r\nend\r\n", true, true},
      {"object Main: TMain\r\nend\r\n", false, false},
      {"my notes about the objects\n", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::IsQuarlinOutput(c.text, c.formText), c.ours) << c.text;
}

TEST(UserFiles, OnlyRegularFilesAreReplaced) {
  QUARLIN_SKIP_UNDER_WINE("FIFOs, sockets, /dev/stdout and symbolic links to files are POSIX's; the Windows cases are in WindowsPaths");
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));

  // A FIFO is written into and stays a FIFO.
  const std::string fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = std::async(std::launch::async, [&] { return ReadFile(fifo); });
  Cli toFifo({"convert", form, "-o", fifo});
  EXPECT_EQ(toFifo.code, 0) << toFifo.err.str();
  EXPECT_THAT(reader.get(), StartsWith("{** Runtime Form Creation Procedure - Parsed from Main.dfm **}"));
  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // "-" and /dev/stdout are standard output.
  for (const char* out : {"-", "/dev/stdout"}) {
    Cli toStdout({"convert", form, "-o", out});
    EXPECT_EQ(toStdout.code, 0) << out;
    EXPECT_THAT(toStdout.out.str(), StartsWith("{** Runtime Form Creation Procedure")) << out;
  }

  // A socket is refused, and so is a folder.
  const std::string socketPath = folder / "sock";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  Cli toSocket({"convert", form, "-o", socketPath});
  EXPECT_EQ(toSocket.code, 1);
  EXPECT_THAT(toSocket.err.str(), HasSubstr("Cannot create file " + socketPath + ": it is not a regular file"));
  ::close(sock);
  ASSERT_EQ(::stat(socketPath.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  fs::create_directory(folder / "dir");
  EXPECT_THAT(Cli({"convert", form, "-o", folder / "dir"}).err.str(), HasSubstr(": it is a folder"));

  // A link is followed: the file it names gets the result, and the link stays.
  const std::string target = folder.Write("real/Target.pas", "old");
  fs::create_symlink(target, folder / "link.pas");
  EXPECT_EQ(Cli({"convert", form, "-o", folder / "link.pas"}).code, 0);
  EXPECT_TRUE(fs::is_symlink(folder / "link.pas"));
  EXPECT_THAT(ReadFile(target), StartsWith("{** Runtime"));

  // In a batch, a FIFO at an output's place fails its form.
  ASSERT_EQ(::mkfifo((folder / "Main_rt.pas").c_str(), 0600), 0);
  Cli batch({"convert", form, folder.Write("Other.dfm", ButtonForm("Other")), "-k"});
  EXPECT_EQ(batch.code, 1);
  EXPECT_THAT(batch.err.str(), HasSubstr((folder / "Main_rt.pas") + " is not a regular file; it is left as it is"));
  ASSERT_EQ(::stat((folder / "Main_rt.pas").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(fs::exists(folder / "Other_rt.pas"));
}

// The new version beside a file takes a shorter name where the file's is near the longest a
// name may be.
TEST(UserFiles, AFileWithANameOfTheMostBytesIsWrittenToo) {
  QUARLIN_SKIP_UNDER_WINE("Windows limits the whole path instead");
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  // 255 bytes each; in the second the shorter name's end falls inside the "\xC3\xA9".
  for (const std::string& name : {std::string(251, 'a') + ".pas", std::string(199, 'b') + "\xC3\xA9" + std::string(54, 'c')}) {
    Cli run({"convert", form, "-o", folder / name});
    EXPECT_EQ(run.code, 0) << run.err.str();
    EXPECT_THAT(ReadFile(folder / name), StartsWith("{** Runtime"));
  }
}

TEST(UserFiles, NoPathWrittenIsOneFileWithAnotherReadOrWritten) {
  TempFolder folder;
  const std::string main = folder.Write("src/Main.dfm", ButtonForm("Main"));
  const std::string other = folder.Write("src/Other.dfm", ButtonForm("Other"));
  fs::create_directory_symlink(folder / "src", folder / "link");
  folder.Write("a/Form.dfm", ButtonForm("A"));
  folder.Write("b/FORM.dfm", ButtonForm("B"));
  const std::string classes = folder.Write("classes.txt", "TMine control\n");
  const std::string out = folder / "out";
  fs::create_directories(folder / "real/sub");
  fs::create_directory_symlink(folder / "real/sub", folder / "down");
  const std::string unit = folder.Write("real/Main.pas", "unit Main;\ninterface\nuses Forms;\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
    int code = 2;  // a usage error; 1 where the form whose result it is fails alone
  };
  const Case cases[] = {
      {{"convert", main, other, "--report", main}, "the report " + main + " would replace the input " + main},
      {{"convert", main, "--report", main}, "the report " + main + " would replace the input " + main},
      {{"convert", main, other, "-d", out, "--report", out + "/Main.pas"},
       "the report " + out + "/Main.pas would replace the output of " + main},
      {{"convert", main, "-o", folder / "r.json", "--report", folder / "r.json"}, "would replace the output of " + main},
      {{"convert", main, "--classes", classes, "-o", classes}, "would replace " + classes + ", which the run reads"},
      // One form reached through a linked folder, and two outputs one only in letter case: the
      // form whose result it would be fails.
      {{"convert", main, folder / "link/Main.dfm", "-d", out}, " would both write ", 1},
      {{"convert", main, folder / "link/Main.dfm"}, " would both write ", 1},
      {{"convert", folder / "a/Form.dfm", folder / "b/FORM.dfm", "-d", out}, " would both write " + out + "/FORM.pas", 1},
  };
  for (const auto& c : cases) {
    Cli run(c.args);
    EXPECT_EQ(run.code, c.code) << c.message;
    EXPECT_THAT(run.err.str(), HasSubstr(c.message));
    if (c.code == 2) {
      EXPECT_FALSE(fs::exists(out)) << c.message;
      EXPECT_FALSE(fs::exists(folder / "src/Main_rt.pas")) << c.message;
    }
  }
  EXPECT_EQ(ReadFile(main), ButtonForm("Main"));

  // ".." after a link is the folder above the one it names, as the system takes it (Windows
  // takes it by the path's text alone), and two files are never taken for one: the unit beside
  // the link's folder is another file than the one beside the link.
  if (UnderWine()) return;
  const Case throughLinks[] = {
      {{"convert", main, "-o", folder / "real/x.pas", "--report", folder / "down/../x.pas"},
       "the report " + (folder / "down/../x.pas") + " would replace the output of " + main},
      {{"convert", main, "--unit", "--uses", folder / "down/../Main.pas", "-o", folder / "down/../Main.pas"},
       "would replace " + (folder / "down/../Main.pas") + ", which is read for " + main},
  };
  for (const auto& c : throughLinks) {
    Cli run(c.args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_THAT(run.err.str(), HasSubstr(c.message));
  }
  EXPECT_FALSE(fs::exists(folder / "real/x.pas"));
  EXPECT_EQ(ReadFile(unit), "unit Main;\ninterface\nuses Forms;\n");
  Cli two({"convert", main, "--unit", "--uses", folder / "down/../Main.pas", "-o", folder / "Main.pas"});
  EXPECT_EQ(two.code, 0) << two.err.str();
  EXPECT_THAT(ReadFile(folder / "Main.pas"), StartsWith("unit Main;\r\n\r\ninterface\r\n\r\nuses Forms;\r\n"));
}

// The exit code of `command` run by the shell, with what it told on standard error in `err`.
int Shell(const std::string& command, const TempFolder& folder, std::string& err) {
  const int status = std::system((command + " 2>'" + folder / "shell-err" + "'").c_str());
  err = ReadFile(folder / "shell-err");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// /dev/stdin, /dev/fd/N and /proc/self/fd/N are the descriptors they name: written into as they
// were opened, never opened anew over the file behind them, and never standard input the run
// reads.
TEST(UserFiles, DescriptorPathsAreWrittenAsTheDescriptorIs) {
  QUARLIN_SKIP_UNDER_WINE("descriptor paths are POSIX's");
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  const std::string log = folder.Write("log.txt", "first line\n");
  folder.Write("r.txt", "read only\n");
  fs::create_symlink("/dev/fd/3", folder / "link.pas");
  const std::string q = "cd '" + folder.path().string() + "' && " + std::string(QUARLIN_EXECUTABLE);
  std::string err;
  // Appended to, as the descriptor was opened: directly and through a link of the user's.
  EXPECT_EQ(Shell(q + " convert Main.dfm -o /dev/fd/3 3>>log.txt", folder, err), 0) << err;
  EXPECT_EQ(Shell(q + " convert Main.dfm -o link.pas 3>>log.txt", folder, err), 0) << err;
  const std::string code = Cli({"convert", form}).out.str();
  EXPECT_THAT(code, StartsWith("{** Runtime Form Creation Procedure"));
  EXPECT_EQ(ReadFile(log), "first line\n" + code + code);
  EXPECT_TRUE(fs::is_symlink(folder / "link.pas"));
  struct Case {
    std::string command;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {" convert - -o /dev/stdin < Main.dfm", 2, "the output /dev/stdin of standard input is standard input, which the run reads"},
      {" convert - -o Main.dfm < Main.dfm", 2, "the output Main.dfm of standard input is standard input"},
      {" convert - --report /proc/self/fd/0 < Main.dfm", 2, "the report /proc/self/fd/0 is standard input"},
      {" convert Main.dfm --report /dev/fd/0 < Main.dfm", 2, "the report /dev/fd/0 would replace the input Main.dfm"},
      {" convert Main.dfm -o /proc/self/fd/4 4<r.txt", 1,
       "Cannot create file /proc/self/fd/4: it names descriptor 4, which is open for reading only"},
      {" convert Main.dfm -o /dev/stdin < r.txt", 1, "it names descriptor 0, which is open for reading only"},
      {" convert Main.dfm -o /dev/fd/9", 1, "Cannot create file /dev/fd/9: it names descriptor 9, which is not open"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shell(q + c.command, folder, err), c.code) << c.command;
    EXPECT_THAT(err, HasSubstr(c.message)) << c.command;
  }
  EXPECT_EQ(ReadFile(form), ButtonForm("Main"));
  EXPECT_EQ(ReadFile(folder / "r.txt"), "read only\n");
  EXPECT_THAT(Names(folder.path()), ::testing::ElementsAre("Main.dfm", "link.pas", "log.txt", "r.txt", "shell-err"));
}

// Replacing a file keeps its owner, group and mode where the run may give them: as root, another
// user's file stays theirs.
TEST(UserFiles, AReplacedFileKeepsItsOwnerGroupAndMode) {
  QUARLIN_SKIP_UNDER_WINE("owners and mode bits are POSIX's");
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  const std::string theirs = folder.Write("Theirs.pas", "old");
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0600), 0);
  Cli run({"convert", form, "-o", theirs});
  ASSERT_EQ(run.code, 0) << run.err.str();
  struct stat info {};
  ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_THAT(ReadFile(theirs), StartsWith("{** Runtime"));
}

// A folder mounted over another is the same folder: what is written there is known as what is
// read from the other.
TEST(UserFiles, ABindMountIsTheFolderItShows) {
  QUARLIN_SKIP_UNDER_WINE("bind mounts are Linux's");
  TempFolder folder;
  const std::string form = folder.Write("real/Main.dfm", ButtonForm("Main"));
  fs::create_directory(folder / "view");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"convert", form, "-o", folder / "view/Main.dfm"}, "the output of " + form + " would replace the file itself"},
      {{"convert", form, "-o", folder / "view/out.pas", "--report", folder / "real/out.pas"},
       "the report " + (folder / "real/out.pas") + " would replace the output of " + form},
  };
  for (const auto& c : cases) {
    const int code = Child::InProcess(c.args, folder / "err", {.bind = {folder / "real", folder / "view"}});
    if (code == 124) GTEST_SKIP() << "no bind mount may be made here";
    EXPECT_EQ(code, 2) << c.message;
    EXPECT_THAT(ReadFile(folder / "err"), HasSubstr(c.message));
  }
  EXPECT_EQ(ReadFile(form), ButtonForm("Main"));
  EXPECT_THAT(Names(folder / "real"), ::testing::ElementsAre("Main.dfm"));
}

TEST(UserFiles, AStoppedBatchLeavesNoFileHalfWritten) {
  QUARLIN_SKIP_UNDER_WINE("signals are POSIX's; the Linux program is the one stopped");
  TempFolder folder;
  // The first input is a FIFO that nothing writes: the batch waits on it with the results of the
  // others written beside their files, to be renamed once the first is done.
  ASSERT_EQ(::mkfifo((folder / "A.dfm").c_str(), 0600), 0);
  std::vector<std::string> args{"convert", folder / "A.dfm", "-j", "4", "-d", folder / "out"};
  for (int i = 0; i < 20; ++i) args.push_back(folder.Write("F" + std::to_string(i) + ".dfm", ButtonForm("F")));
  fs::create_directory(folder / "out");
  const auto halfWritten = [&] {
    for (const auto& name : Names(folder / "out"))
      if (name[0] == '.') return true;
    return false;
  };
  const auto awaitHalfWritten = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!halfWritten() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return halfWritten();
  };
  // Every signal that would end the program; a reader gone away (SIGPIPE) is not told.
  for (const int signal :
       {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(signal);
    Child child(args, folder / "err");
    ASSERT_TRUE(awaitHalfWritten()) << ReadFile(folder / "err");
    ::kill(child.pid(), signal);
    EXPECT_EQ(child.Wait(), 128 + signal);
    EXPECT_THAT(Names(folder / "out"), ::testing::IsEmpty());
    if (signal == SIGPIPE) EXPECT_EQ(ReadFile(folder / "err"), "");
    else EXPECT_THAT(ReadFile(folder / "err"), HasSubstr("no half-written file is left behind"));
  }

  // A real one: standard error is a pipe nobody reads (convert -r ... 2>&1 | head -1), and the
  // first form's line meets it once the first form comes.
  Child child(args, folder / "err", {.brokenPipe = true});
  ASSERT_TRUE(awaitHalfWritten());
  std::ofstream(folder / "A.dfm", std::ios::binary) << ButtonForm("A");
  EXPECT_EQ(child.Wait(), 128 + SIGPIPE);
  EXPECT_FALSE(halfWritten());
}

TEST(UserFiles, AFileSizeLimitEndsTheRunWithItsMessage) {
  QUARLIN_SKIP_UNDER_WINE("a file-size limit (RLIMIT_FSIZE) is POSIX's");
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  Child child({"convert", form, "-o", folder / "out.pas"}, folder / "err", {.fileSizeLimit = 150});
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_EQ(ReadFile(folder / "err"), "quarlin: Stream write error in " + (folder / "out.pas") + ": File too large\n");
  EXPECT_THAT(Names(folder.path()), ::testing::ElementsAre("Main.dfm", "err"));
}

TEST(UserFiles, AFolderThatCannotBeReadFailsAndALinkInALoopFailsItsEntryAlone) {
  QUARLIN_SKIP_UNDER_WINE("permissions by mode bits and links in a loop are POSIX's");
  TempFolder folder;
  folder.Write("src/A.dfm", ButtonForm("A"));
  folder.Write("src/locked/B.dfm", ButtonForm("B"));
  folder.Write("src/z/C.dfm", ButtonForm("C"));
  fs::create_directory(folder / "out");
  OpenToAll(folder.path());
  fs::create_symlink("Loop.dfm", folder / "src/Loop.dfm");
  fs::permissions(folder / "src/locked", fs::perms::none);
  EXPECT_EQ(Child::InProcess({"convert", "-r", folder / "src", "-d", folder / "out", "-k"}, folder / "err",
                             {.unprivileged = true}),
            1);
  const std::string err = ReadFile(folder / "err");
  EXPECT_THAT(err, HasSubstr("failed " + (folder / "src/Loop.dfm") + ": Too many levels of symbolic links\n"));
  EXPECT_THAT(err, HasSubstr("failed " + (folder / "src/locked") + ": cannot read the folder: Permission denied\n"));
  EXPECT_THAT(err, HasSubstr("4 files: 2 converted, 2 failed, 0 skipped\n"));
  EXPECT_THAT(Names(folder / "out"), ::testing::ElementsAre("A.pas", "z"));
}

TEST(UserFiles, MessagesNameTheFileAndTheReason) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  fs::create_directory(folder / "ro");
  OpenToAll(folder.path());
  fs::permissions(folder / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  // What refuses is the folder, where the new version is made, also for a file that may be written.
  const std::string ro = folder / "ro/";
  EXPECT_EQ(Child::InProcess({"convert", form, "-o", ro + "Out.pas"}, folder / "err", {.unprivileged = true}), 1);
  EXPECT_EQ(ReadFile(folder / "err"),
            "quarlin: Cannot create file " + ro + "Out.pas: Permission denied in the folder " + ro + "\n");
  fs::permissions(ro, fs::perms::owner_all);
  folder.Write("ro/Open.pas", "old");
  fs::permissions(ro + "Open.pas", fs::perms::all);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(Child::InProcess({"convert", form, "-o", ro + "Open.pas"}, folder / "err", {.unprivileged = true}), 1);
  EXPECT_EQ(ReadFile(folder / "err"), "quarlin: Cannot create file " + ro + "Open.pas: Permission denied in the folder " +
                                          ro + ", where the new version is made before it replaces the file\n");
  EXPECT_EQ(ReadFile(ro + "Open.pas"), "old");

  // A companion file without a uses clause is named.
  folder.Write("Main.pas", "unit Main;\n");
  Cli noClause({"convert", form, "--unit"});
  EXPECT_EQ(noClause.code, 1);
  EXPECT_EQ(noClause.err.str(), "quarlin: List index out of bounds: " + (folder / "Main.pas") +
                                    " has no uses clause (no line holds \"uses\")\n");

  // Names that are not UTF-8 keep the report valid JSON; on Windows every name is UTF-16.
  if (UnderWine()) return;
  const std::string latin1 = folder.Write("Caf\xE9.dfm", ButtonForm("Cafe"));
  Cli report({"convert", latin1, "-d", folder / "out", "--report", folder / "r.json", "-q"});
  ASSERT_EQ(report.code, 0) << report.err.str();
  const std::string json = ReadFile(folder / "r.json");
  EXPECT_TRUE(IsUtf8(json));
  EXPECT_THAT(json, HasSubstr("Caf\\udce9.dfm\", \"output\": "));
}

// Names are shown on standard error with their control characters escaped, so that a file's name
// cannot move the cursor or colour the terminal; the report gives them as JSON does.
TEST(UserFiles, ControlCharactersInNamesAreShownEscaped) {
  QUARLIN_SKIP_UNDER_WINE("Windows takes no control characters in names");
  TempFolder folder;
  folder.Write("src/Red\x1b[31m.dfm", ButtonForm("Red"));
  folder.Write("src/Two\nLines.dfm", "no form");
  folder.Write("src/C1\xC2\x9B" "2J.dfm", ButtonForm("C"));
  fs::create_directory_symlink(folder / "src", folder / "src/Loop\x07");
  Cli batch({"convert", "-r", folder / "src", "-k"});
  EXPECT_EQ(batch.code, 1);
  const std::string err = batch.err.str();
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
  EXPECT_EQ(err.find('\x07'), std::string::npos);
  EXPECT_EQ(err.find("\xC2\x9B"), std::string::npos);
  const std::string src = folder / "src/";
  EXPECT_THAT(err, HasSubstr("converted " + src + "Red\\x1B[31m.dfm -> " + src + "Red\\x1B[31m_rt.pas\n"));
  EXPECT_THAT(err, HasSubstr("converted " + src + "C1\\u009B2J.dfm"));
  EXPECT_THAT(err, HasSubstr("failed " + src + "Two\\nLines.dfm: offset 0: not a form file"));
  EXPECT_THAT(err, HasSubstr("quarlin: warning: " + src + "Loop\\x07 is a link to a folder, which -r does not follow"));
  Cli missing({"convert", folder / "Gone\x1b]0;x.dfm"});
  EXPECT_EQ(missing.err.str(), "quarlin: Cannot open file " + (folder / "Gone\\x1B]0;x.dfm") + ": No such file or directory\n");
}

TEST(UserFiles, AnInputLargerThanTheLimitIsRefused) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  Cli zero({"convert", "/dev/zero", "--max-size", "1M"});
  EXPECT_EQ(zero.code, 1);
  EXPECT_EQ(zero.err.str(), "quarlin: /dev/zero is larger than 1048576 bytes, the most a form file may have "
                            "(--max-size sets it)\n");
  EXPECT_EQ(Cli({"convert", form, "--max-size", "20"}).code, 1);
  EXPECT_EQ(Cli({"convert", form, "--max-size", "1k"}).code, 0);
  Cli stdinForm({"convert", "-", "--max-size", "20"}, ButtonForm("Main"));
  EXPECT_THAT(stdinForm.err.str(), HasSubstr("standard input is larger than 20 bytes"));
  for (const char* size : {"0", "-5", "1T", "k", "99999999999G"})
    EXPECT_EQ(Cli({"convert", form, "--max-size", size}).code, 2) << size;

  // Every other file the user names is bounded too.
  if (UnderWine()) return;
  const struct {
    std::vector<std::string> args;
    int code;
    std::string message;
  } named[] = {
      {{"convert", form, "--unit", "--uses", "/dev/zero", "--max-size", "1M"}, 1,
       "quarlin: The Pascal file /dev/zero is larger than 1048576 bytes, the most read of it (--max-size sets it)\n"},
      {{"convert", form, "--classes", "/dev/zero", "--max-size", "1M"}, 1,
       "quarlin: The file /dev/zero is larger than 1048576 bytes (--max-size sets the most read)\n"},
      {{"convert", "@/dev/zero", "--max-size", "1M"}, 2,
       "quarlin: cannot read the list of inputs: The file /dev/zero is larger than 1048576 bytes (--max-size sets the "
       "most read)\nTry 'quarlin --help'.\n"},
      {{"preview", "/dev/zero", "-o", "/dev/null", "--max-size", "1M"}, 1,
       "quarlin: /dev/zero is larger than 1048576 bytes, the most a form file may have (--max-size sets it)\n"},
  };
  for (const auto& c : named) {
    Cli run(c.args);
    EXPECT_EQ(run.code, c.code) << c.message;
    EXPECT_EQ(run.err.str(), c.message);
  }
}

// A Pascal file beside a form that is a FIFO, or a link to a device, is no companion file: its
// form fails at once instead of waiting for ever or reading without end.
TEST(UserFiles, ACompanionFileThatIsNoRegularFileFailsItsFormAtOnce) {
  QUARLIN_SKIP_UNDER_WINE("FIFOs and /dev/zero are POSIX's");
  TempFolder folder;
  folder.Write("proj/Main.dfm", ButtonForm("Main"));
  folder.Write("proj/Other.dfm", ButtonForm("Other"));
  folder.Write("proj/Third.dfm", ButtonForm("Third"));
  folder.Write("proj/Third.pas", kHandWritten);
  ASSERT_EQ(::mkfifo((folder / "proj/Main.pas").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "proj/Other.pas");
  Child child({"convert", "-r", folder / "proj", "--unit", "-k", "-q"}, folder / "err");
  EXPECT_EQ(child.WaitAtMost(std::chrono::seconds(20)), 1) << "-1: the batch did not end";
  const std::string err = ReadFile(folder / "err");
  for (const char* name : {"Main", "Other"})
    EXPECT_THAT(err, HasSubstr("  " + (folder / "proj/") + name + ".dfm: Cannot open file " + (folder / "proj/") + name +
                               ".pas: it is not a regular file\n"));
  EXPECT_THAT(err, HasSubstr("3 files: 1 converted, 2 failed"));
  EXPECT_THAT(ReadFile(folder / "proj/Third_rt.pas"), StartsWith("unit Third_rt;"));
}

}  // namespace
}  // namespace quarlin::testing
