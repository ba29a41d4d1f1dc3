// What quarlin.exe does where Windows differs: paths with "\" and drive letters, names in UTF-8
// passed as UTF-16, names that differ only in letter case, read-only files, files held open by
// another program, devices. Run under Wine (QUARLIN_CLI_PROGRAM); skipped elsewhere.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// GTEST_SKIP returns from the function it stands in, so this has to be a macro expanded in the
// test body; a helper function would leave only itself and let the test run on. It goes first,
// before a folder is made or a program started.
#define WINDOWS_ONLY() \
  if (!UnderWine()) GTEST_SKIP() << "about quarlin.exe: runs under Wine (QUARLIN_CLI_PROGRAM)"

// `path` as Windows writes it: on drive Z:, which Wine gives the whole Linux tree, with "\".
std::string OnDrive(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// Binary mode keeps "\r\n" as it is on disk, which the comparisons below rely on. A file that
// cannot be opened reads as "", so a missing result fails a StartsWith check instead of throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Lists one level, folders included. The iterator gives no fixed order, hence the sort, which goes
// by byte: capitals come before small letters, as in "A.pas", "Main.dfm", "out". Expected lists
// must be written in that order.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Has no quarlin header and differs from anything the runs here produce, so comparing the whole
// text afterwards shows whether the file was touched.
constexpr char kHandWritten[] = "unit Main;\r\ninterface\r\nuses Forms, Dialogs;\r\n";

TEST(WindowsPaths, BackslashesAndDriveLettersNameTheFilesAndTheHeaderNamesTheFormAlone) {
  WINDOWS_ONLY();
  TempFolder folder;
  const std::string form = folder.Write("src/Main.dfm", ButtonForm("Main"));
  Cli unixPath({"convert", form});  // the same program given the path as Linux writes it
  ASSERT_EQ(unixPath.code, 0) << unixPath.err.str();
  Cli toStdout({"convert", OnDrive(form)});
  EXPECT_EQ(toStdout.code, 0) << toStdout.err.str();
  EXPECT_THAT(toStdout.out.str(), StartsWith("{** Runtime Form Creation Procedure - Parsed from Main.dfm **}\r\n"));
  // Equal output for both spellings of the path means that neither the drive nor the folders leak
  // into the generated code.
  EXPECT_EQ(toStdout.out.str(), unixPath.out.str());
  // With --unit the unit takes its name from the output file: code.pas gives "unit code;", though
  // the form is Main.
  Cli toFile({"convert", OnDrive(form), "-o", OnDrive(folder / "code.pas"), "--unit"});
  EXPECT_EQ(toFile.code, 0) << toFile.err.str();
  EXPECT_THAT(ReadFile(folder / "code.pas"), StartsWith("unit code;\r\n"));

  // Names in the arguments come as UTF-16 from the system and are UTF-8 inside.
  const std::string named = folder.Write("src/Fen\xC3\xAAtre.dfm", ButtonForm("Fenetre"));
  // The accents are spelled as UTF-8 bytes. A \x escape takes in every hex digit that follows, so
  // "\xAAtre" works because "t" is not one; before a letter from a to f the literal would have to
  // be split.
  Cli unicode({"convert", OnDrive(named), "-o", OnDrive(folder / "Sortie \xC3\xA9.pas")});
  EXPECT_EQ(unicode.code, 0) << unicode.err.str();
  EXPECT_THAT(ReadFile(folder / "Sortie \xC3\xA9.pas"),
              StartsWith("{** Runtime Form Creation Procedure - Parsed from Fen\xC3\xAAtre.dfm **}\r\n"));
}

TEST(WindowsPaths, ABatchWritesBesideTheFormsAndMirrorsFoldersWithBackslashesAndUtf8Names) {
  WINDOWS_ONLY();
  TempFolder folder;
  folder.Write("src/Main.dfm", ButtonForm("Main"));
  const std::string unit = folder.Write("src/Main.pas", kHandWritten);
  folder.Write("src/sub/Fen\xC3\xAAtre.dfm", ButtonForm("Fenetre"));
  // Without -d the result goes beside its form as Main_rt.pas, so the hand-written Main.pas, which
  // has the form's own base name, stays out of the way.
  Cli beside({"convert", "-r", OnDrive(folder / "src"), "-q"});
  EXPECT_EQ(beside.code, 0) << beside.err.str();
  EXPECT_EQ(ReadFile(unit), kHandWritten);
  EXPECT_THAT(ReadFile(folder / "src/Main_rt.pas"), StartsWith("{** Runtime Form Creation Procedure - Parsed from Main.dfm"));
  EXPECT_THAT(ReadFile(folder / "src/sub/Fen\xC3\xAAtre_rt.pas"),
              StartsWith("{** Runtime Form Creation Procedure - Parsed from Fen\xC3\xAAtre.dfm **}"));

  // The first run has left _rt.pas files in src; the exact listings below show that they are not
  // taken for forms. Under -d the results drop the "_rt" and keep the subfolder: src/sub gives
  // out/sub.
  Cli mirrored({"convert", "-r", OnDrive(folder / "src"), "-d", OnDrive(folder / "out"), "--report", OnDrive(folder / "r.json")});
  EXPECT_EQ(mirrored.code, 0) << mirrored.err.str();
  EXPECT_THAT(mirrored.err.str(), HasSubstr(" -> " + OnDrive(folder / "out/sub/Fen\xC3\xAAtre.pas") + "\n"));
  EXPECT_EQ(Names(folder / "out"), (std::vector<std::string>{"Main.pas", "sub"}));
  EXPECT_EQ(Names(folder / "out/sub"), (std::vector<std::string>{"Fen\xC3\xAAtre.pas"}));
  // JSON escapes a backslash as two, and the C++ literal doubles each again: four here are two in
  // the report and one in the path.
  EXPECT_THAT(ReadFile(folder / "r.json"), HasSubstr("\"output\": \"Z:\\\\"));
}

TEST(WindowsPaths, AFileNotWrittenByQuarlinBesideTheFormIsLeftAloneUnlessForced) {
  WINDOWS_ONLY();
  TempFolder folder;
  folder.Write("Main.dfm", ButtonForm("Main"));
  folder.Write("Main_rt.pas", "my own notes\r\n");
  folder.Write("Other.dfm", ButtonForm("Other"));
  // The exit code is 1 because Main is refused, yet -k lets the run go on, so Other_rt.pas must
  // exist.
  Cli kept({"convert", OnDrive(folder / "Main.dfm"), OnDrive(folder / "Other.dfm"), "-k"});
  EXPECT_EQ(kept.code, 1);
  EXPECT_THAT(kept.err.str(), HasSubstr(OnDrive(folder / "Main_rt.pas") + " exists and was not written by quarlin"));
  EXPECT_EQ(ReadFile(folder / "Main_rt.pas"), "my own notes\r\n");
  EXPECT_TRUE(fs::exists(folder / "Other_rt.pas"));
  Cli forced({"convert", OnDrive(folder / "Main.dfm"), "--force", "-d", OnDrive(folder.path().string())});
  EXPECT_EQ(forced.code, 0) << forced.err.str();
  // Without -d the target is Main_rt.pas again, the file refused above. Now --force replaces the
  // notes, and Other_rt.pas from the first run is written over too.
  Cli again({"convert", OnDrive(folder / "Main.dfm"), OnDrive(folder / "Other.dfm"), "--force"});
  EXPECT_EQ(again.code, 0) << again.err.str();
  EXPECT_THAT(ReadFile(folder / "Main_rt.pas"), StartsWith("{** Runtime"));
}

// NTFS ignores letter case: A.pas and a.PAS are one file, whether it exists yet or not, and
// whatever separators its paths have.
TEST(WindowsPaths, NamesThatDifferInLetterCaseAreOneFile) {
  WINDOWS_ONLY();
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  const std::string companion = folder.Write("A.pas", kHandWritten);
  struct Case {
    std::vector<std::string> args;
    std::string message;
    int code = 2;  // a usage error; 1 where the form whose result it is fails alone
  };
  // The first three rows aim at a file that exists, the fourth at two new names that would become
  // one file, new.pas and NEW.Pas. In the last, one form is given in two spellings, whose results
  // would share a name in out: the first is written and the second fails, so the code is 1 and not
  // 2.
  const Case cases[] = {
      {{"convert", form, "--unit", "--uses", companion, "-o", folder / "a.PAS"}, "would replace " + companion},
      {{"convert", OnDrive(form), "--unit", "--uses", OnDrive(companion), "-o", folder / "a.PAS"}, "would replace "},
      {{"convert", form, "-o", OnDrive(folder / "MAIN.DFM")}, "would replace the file itself"},
      {{"convert", form, "-o", folder / "new.pas", "--report", OnDrive(folder / "NEW.Pas")}, "would replace the output of"},
      {{"convert", form, OnDrive(folder / "MAIN.dfm"), "-d", folder / "out"}, " would both write ", 1},
  };
  // All rows share one folder, so the listings after the loop also prove that the refused runs
  // left nothing behind: no new.pas, and in out just the Main.pas of the last row.
  for (const auto& c : cases) {
    Cli run(c.args);
    EXPECT_EQ(run.code, c.code) << c.message << "\n" << run.err.str();
    EXPECT_THAT(run.err.str(), HasSubstr(c.message));
  }
  EXPECT_EQ(ReadFile(companion), kHandWritten);
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"A.pas", "Main.dfm", "out"}));
  EXPECT_EQ(Names(folder / "out"), (std::vector<std::string>{"Main.pas"}));
}

// A read-only file is refused as a write-protected one is on Linux: somebody made it so.
TEST(WindowsPaths, AReadOnlyTargetIsRefusedAndKeptAsItIs) {
  WINDOWS_ONLY();
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  const std::string target = folder.Write("Out.pas", "old");
  // Every write bit has to go for Wine to show the file as read-only.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);  // Wine: read-only
  Cli single({"convert", form, "-o", OnDrive(target)});
  EXPECT_EQ(single.code, 1);
  EXPECT_EQ(single.err.str(), "quarlin: Cannot create file " + OnDrive(target) + ": the file is read-only\n");
  EXPECT_EQ(ReadFile(target), "old");
  fs::create_directory(folder / "dir");
  Cli toFolder({"convert", form, "-o", OnDrive(folder / "dir")});
  EXPECT_EQ(toFolder.code, 1);
  EXPECT_THAT(toFolder.err.str(), HasSubstr("Cannot create file " + OnDrive(folder / "dir") + ": it is a folder"));
  // The listing catches leftovers as well: a failed write must not leave a partial or temporary
  // file beside the target.
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"Main.dfm", "Out.pas", "dir"}));
}

// Another program holds the target open, sharing nothing: the replace waits a moment for it,
// and when it does not let go, fails naming the file and the system's reason.
TEST(WindowsPaths, ATargetHeldOpenIsReplacedOnceLetGoOrFailsWithTheReason) {
  WINDOWS_ONLY();
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  const std::string target = folder.Write("Out.pas", "old");
  const std::string holder = fs::path(OtherProgram()).parent_path() / "hold_open.exe";
  ASSERT_TRUE(fs::exists(holder)) << holder;
  // Starts the holder on its own thread, since RunProgram occupies it until the holder ends, and
  // returns once the ".held" file tells that the target is open. Converting earlier could win the
  // race and prove nothing. The 20 seconds keep a holder that fails to start from hanging the
  // test; callers check for ".held" themselves and must join the thread.
  const auto holdFor = [&](int milliseconds) {
    std::thread thread([=] {
      std::string out, err;
      detail::RunProgram(std::getenv("QUARLIN_CLI_RUNNER"), holder, {OnDrive(target), std::to_string(milliseconds)}, "",
                         out, err);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(target + ".held") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return thread;
  };

  // 800 ms is short enough for the replace to outwait, while the 6000 ms further down outlast its
  // patience. Changing how long the program waits means checking both numbers.
  std::thread briefly = holdFor(800);
  ASSERT_TRUE(fs::exists(target + ".held"));
  Cli waited({"convert", form, "-o", OnDrive(target)});
  briefly.join();
  EXPECT_EQ(waited.code, 0) << waited.err.str();
  EXPECT_THAT(ReadFile(target), StartsWith("{** Runtime"));

  folder.Write("Out.pas", "old");
  std::thread long_ = holdFor(6000);
  ASSERT_TRUE(fs::exists(target + ".held"));
  Cli failed({"convert", form, "-o", OnDrive(target)});
  // Joined before the checks, so that the holder has ended and its ".held" file is gone when the
  // folder is listed.
  long_.join();
  EXPECT_EQ(failed.code, 1);
  const std::string told = "quarlin: Cannot create file " + OnDrive(target) + ": ";
  EXPECT_THAT(failed.err.str(), StartsWith(told));
  // The wording belongs to the system, so only its presence is checked: with no reason the text
  // would be `told` plus the newline, exactly told.size() + 1.
  EXPECT_GT(failed.err.str().size(), told.size() + 1) << "the system's reason";
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"Main.dfm", "Out.pas"}));
}

TEST(WindowsPaths, DevicesAreWrittenAsTheyAreAndTheDesktopAppIsNotThere) {
  WINDOWS_ONLY();
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  for (const char* device : {"NUL", "nul"}) {
    // Output and report both name NUL here, yet this is no clash, unlike two options that name one
    // ordinary file.
    Cli toNul({"convert", form, "-o", device, "--report", "NUL"});
    EXPECT_EQ(toNul.code, 0) << device << ": " << toNul.err.str();
  }
  Cli toStdout({"convert", form, "-o", "-"});
  EXPECT_THAT(toStdout.out.str(), StartsWith("{** Runtime"));
  // Neither the device nor "-" may make the program fall back to a result beside the form, such as
  // Main_rt.pas.
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"Main.dfm"}));

  Cli none({});
  EXPECT_EQ(none.code, 2);
  EXPECT_THAT(none.err.str(), HasSubstr("the desktop app is not part of the Windows build"));
  EXPECT_THAT(none.err.str(), HasSubstr("quarlin --help"));
}

// A form file named after a device (COM1.dfm is the serial port, whatever its folder) is never
// opened, nor is a result so named written: its form fails, and the others go on.
TEST(WindowsPaths, FormsNamedAfterDevicesFailAloneWithoutBeingOpened) {
  WINDOWS_ONLY();
  TempFolder folder;
  // The files are written from the Linux side, where COM1.dfm is a name like any other; that is
  // how the folder walk comes to find them.
  for (const char* name : {"COM1", "AUX", "CON", "Main"}) folder.Write(std::string("src/") + name + ".dfm", ButtonForm("F"));
  Cli batch({"convert", "-r", OnDrive(folder / "src"), "-d", OnDrive(folder / "out"), "-k"});
  EXPECT_EQ(batch.code, 1) << batch.err.str();
  for (const char* device : {"COM1", "AUX", "CON"})
    EXPECT_THAT(batch.err.str(), HasSubstr("failed " + OnDrive(folder / "src/") + device +
                                           ".dfm: the name stands for the device " + device + " on Windows"));
  EXPECT_THAT(batch.err.str(), HasSubstr("4 files: 1 converted, 3 failed"));
  EXPECT_EQ(Names(folder / "out"), (std::vector<std::string>{"Main.pas"}));

  // The output has an ordinary name here, so the refusal can come from the form's name alone.
  // Outside a batch the message starts with "quarlin: " instead of "failed ", and it is compared
  // whole.
  Cli one({"convert", OnDrive(folder / "src/COM1.dfm"), "-o", OnDrive(folder / "x.pas")});
  EXPECT_EQ(one.code, 1);
  EXPECT_EQ(one.err.str(), "quarlin: " + OnDrive(folder / "src/COM1.dfm") +
                               ": the name stands for the device COM1 on Windows; it is never opened as a form file\n");
}

}  // namespace
}  // namespace quarlin::testing
