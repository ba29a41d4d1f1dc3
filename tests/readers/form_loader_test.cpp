// Loading a form file into the left pane through the temporary form text: what loading makes of
// form files in memory, and the disk's own temporary file, which no other process may see.
#include "readers/form_loader.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "readers/code_pages.h"
#include "files/file_access.h"
#include "files/memory_file_system.h"
#include "files/temporary_form_text.h"
#include "form_test_support.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Each line gets a CRLF, the last one too, which is how the temporary text is expected to hold
// them. No lines at all give an empty string.
std::string Joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// What loading makes of form files, read from memory into a temporary text in memory.
class LoadDFMInMemory : public ::testing::Test {
 protected:
  // Returns the path to pass to Load; the error tests also expect messages to begin with it.
  std::string Form(const std::string& name, const std::string& content) { return files_.AddFile("/forms/" + name, content); }
  bool Load(const std::string& file, LineList& lines, const TextFormOptions& options = {},
            FormFileNotes* notes = nullptr) {
    return LoadDFM(file, lines, temporary_, options, notes, files_);
  }
  // Chosen when the third argument is a string. It reports the reason for a failure, and passes
  // default options and no notes.
  bool Load(const std::string& file, LineList& lines, std::string& error) {
    return LoadDFM(file, lines, temporary_, error, {}, nullptr, files_);
  }

  // Both members last for a whole test, so a second load meets what the first one left in
  // temporary_, and a failure set on either stays until the test lifts it.
  MemoryFileSystem files_;
  MemoryTemporaryText temporary_;
};

// Every test on the disk has a temporary folder of its own as $TMPDIR, and its form files beside
// it.
class LoadDFMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string because the setenv below may invalidate the pointer getenv
    // returned. An unset variable leaves savedTmpdir_ empty, which tells TearDown to unset it
    // again rather than set it to an empty string.
    const char* saved = std::getenv("TMPDIR");
    if (saved != nullptr) savedTmpdir_ = saved;
    std::filesystem::create_directory(TmpDir());
    ::setenv("TMPDIR", TmpDir().c_str(), 1);
  }
  void TearDown() override {
    if (savedTmpdir_) {
      ::setenv("TMPDIR", savedTmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  std::string TmpDir() const { return root_ / "tmp"; }
  std::string Form(const std::string& name, const std::string& content) { return root_.Write(name, content); }

  // What the temporary folder holds by name.
  std::vector<std::string> Names() const {
    // A file without a name has no directory entry, so it does not show up here; OpenInTmpDir
    // finds it through its descriptor instead.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TmpDir())) names.push_back(entry.path().string());
    return names;
  }
  // This process's descriptors open on files in the temporary folder, as "/proc/self/fd/N",
  // with what each links to ("FOLDER/NAME (deleted)" for a file without a name).
  std::vector<std::pair<std::string, std::string>> OpenInTmpDir() const {
    // The links under /proc/self/fd show resolved paths, so a folder reached through a symbolic
    // link would never match without canonical. The closing slash keeps a sibling such as "tmp2"
    // from counting as "tmp".
    const std::string folder = std::filesystem::canonical(TmpDir()).string() + "/";
    std::vector<std::pair<std::string, std::string>> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      // A descriptor can be gone by the time its link is read. With an error code the call gives
      // an empty path instead of throwing, and an empty path fails the prefix test.
      std::error_code ignored;
      const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
      if (target.rfind(folder, 0) == 0) open.emplace_back(entry.path().string(), target);
    }
    return open;
  }

  // Members are destroyed in reverse order, so temporary_ goes before root_, the folder its file
  // lives in.
  TempFolder root_;
  std::optional<std::string> savedTmpdir_;
  TemporaryFormText temporary_;
};

// A small form with a line longer than the 255 characters of the original's entries.
const Lines kFormText = {
    "object Form1: TForm1",
    "  Caption = '" + std::string(255, 'c') + "' + '" + std::string(45, 'c') + "'",
    "  object Button1: TButton",
    "    Left = 8",
    "  end",
    "end",
};

// The binary counterpart of kFormText: its 300-character caption must come out as two literals,
// 255 + 45 = 300 characters. Loading it therefore also checks that long strings are split.
std::string BinaryForm() {
  FormBuilder f;
  f.Object("TForm1", "Form1").Str("Caption", std::string(300, 'c')).Object("TButton", "Button1").Int("Left", 8).End().End();
  return f.FormFile();
}

TEST_F(LoadDFMInMemory, EveryKindOfFormFileLoadsItsLinesThroughTheTemporaryFile) {
  const std::string binary = BinaryForm();
  const std::string files[] = {
      Form("binary.dfm", binary),
      Form("stream.dfm", binary.substr(binary.find("TPF0"))),
      Form("text.dfm", "object Form1: TForm1\n  Caption = '" + std::string(300, 'c') +
                           "'\n  object Button1: TButton\n    Left = 8\n  end\nend\n"),
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    LineList lines;
    // Earlier lines in the pane would show up in the comparison if loading appended instead of
    // replacing.
    lines.Assign({"earlier", "lines"});
    ASSERT_TRUE(Load(file, lines));
    EXPECT_THAT(lines.ToVector(), ElementsAreArray(kFormText));
    EXPECT_EQ(temporary_.content, Joined(kFormText));
  }
}

TEST_F(LoadDFMInMemory, ASecondLoadReplacesTheWholeFirst) {
  LineList lines;
  ASSERT_TRUE(Load(Form("a.dfm", BinaryForm()), lines));
  // The second form is much shorter than the first, so a temporary text overwritten without being
  // cut to length would still end in the first form's tail.
  ASSERT_TRUE(Load(Form("b.dfm", "object Other: TOther\r\nend\r\n"), lines));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"object Other: TOther", "end"}));
  EXPECT_EQ(temporary_.content, "object Other: TOther\r\nend\r\n");
  ASSERT_TRUE(Load(Form("a.dfm", BinaryForm()), lines));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(kFormText));
}

TEST_F(LoadDFMInMemory, AFailureIsFalseWithItsReasonAndLeavesThePaneAsItWas) {
  const std::string binary = BinaryForm();
  const std::string unit = Form("unit1.pas", "unit Unit1;\r\n");
  // Without its last 5 bytes the data stops where the value of Left is due. The first three lines
  // are written by then, and the offset in the message is the length that remains, binary.size() -
  // 5.
  const std::string shortForm = Form("short.dfm", binary.substr(0, binary.size() - 5));
  const std::string damaged = Form("damaged.dfm", "object F: TF\r\n  Left = 1\r\n  Panels = <\r\n    itm\r\nend\r\n");
  const std::string missing = "/forms/missing.dfm";
  struct Case {
    const char* name;
    std::string file;
    std::string temporary;  // what the conversion wrote before it failed
    std::string error;
  } cases[] = {
      {"not a form file", unit, "",
       unit + ": offset 0: not a form file: it begins neither with a binary form file's resource header (0xFF), nor "
              "with \"TPF0\", nor with the word object, inherited or inline"},
      {"cut short", shortForm, Joined({kFormText[0], kFormText[1], kFormText[2]}),
       shortForm + ": offset " + std::to_string(binary.size() - 5) +
           ": the data ends early, inside a value of property Left (1 bytes needed, 0 left)"},
      {"a damaged text form", damaged, "object F: TF\r\n  Left = 1\r\n",
       damaged + ": line 4, column 5: expected item or \">\" in the collection of property Panels"},
      {"missing", missing, "", "Cannot open file " + missing + ": No such file or directory"},
  };
  // The cases share one temporary text. "missing" runs right after the damaged form left two lines
  // there and still expects it empty, so even a file that cannot be opened clears the text of the
  // load before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineList lines;
    lines.Assign({"object Kept: TKept", "end"});
    EXPECT_FALSE(Load(c.file, lines));
    // Old text in the error string proves that a failure replaces it; the successful load at the
    // end proves that success clears it.
    std::string error = "earlier";
    EXPECT_FALSE(Load(c.file, lines, error));
    EXPECT_EQ(error, c.error);
    EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"object Kept: TKept", "end"}));
    EXPECT_EQ(temporary_.content, c.temporary);
  }
  LineList lines;
  std::string error = "earlier";
  EXPECT_TRUE(Load(Form("a.dfm", binary), lines, error));
  EXPECT_EQ(error, "");
}

// The name's byte 0xC9 is É in Windows-1252, Й in Windows-1251; names come out in UTF-8.
TEST_F(LoadDFMInMemory, TheCodePageSettingIsPassedOnAndWhatWasAssumedComesBack) {
  const std::string file = Form("legacy.dfm", "object \xC9: TF\r\n  Caption = 'caf\xE9'\r\nend\r\n");
  LineList lines;
  FormFileNotes assumed;
  ASSERT_TRUE(Load(file, lines, {}, &assumed));
  EXPECT_EQ(lines.Get(0), "object \xC3\x89: TF");
  // The name is converted to UTF-8, but the byte 0xE9 inside the string value comes through
  // unchanged.
  EXPECT_EQ(lines.Get(1), "  Caption = 'caf\xE9'");
  // Code pages are compared by address, so Windows1252() and the reader must refer to the same
  // object.
  EXPECT_EQ(assumed.reading.page, &Windows1252());
  EXPECT_FALSE(assumed.reading.named);
  TextFormOptions options;
  options.codePage = FindCodePage("windows-1251");
  FormFileNotes named;
  ASSERT_TRUE(Load(file, lines, options, &named));
  EXPECT_EQ(lines.Get(0), "object \xD0\x99: TF");
  EXPECT_EQ(named.reading.page, options.codePage);
  // With the page given in the options nothing had to be assumed, so there is nothing to tell the
  // user.
  EXPECT_EQ(NotesText(named), "");
}

TEST_F(LoadDFMInMemory, ATemporaryTextThatCannotBeWrittenFailsTheLoadUntilItCan) {
  const std::string form = Form("a.dfm", BinaryForm());
  temporary_.failing = "Cannot write the form text to a temporary file in /tmp: No space left on device";
  LineList lines;
  lines.Assign({"kept"});
  std::string error;
  EXPECT_FALSE(Load(form, lines, error));
  // The temporary text's own message reaches the caller word for word, with no form file name put
  // in front.
  EXPECT_EQ(error, *temporary_.failing);
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"kept"}));
  // What is wrong with the form file is what the user hears, whatever failed after it.
  const std::string unit = Form("unit1.pas", "unit Unit1;\r\n");
  EXPECT_FALSE(Load(unit, lines, error));
  EXPECT_THAT(error, ::testing::StartsWith(unit + ": offset 0: not a form file"));

  temporary_.failing.reset();
  ASSERT_TRUE(Load(form, lines, error));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(kFormText));
}

TEST_F(LoadDFMInMemory, AFormFileOrTemporaryTextThatCannotBeReadFailsWithTheSystemsReason) {
  const std::string form = Form("a.dfm", BinaryForm());
  // The failure is set on reading, not on opening, so the load gets past the open and the message
  // is the stream's, not "Cannot open file".
  files_.Fail(form, MemoryFileSystem::Step::Read);
  LineList lines;
  lines.Assign({"kept"});
  std::string error;
  EXPECT_FALSE(Load(form, lines, error));
  EXPECT_EQ(error, "Stream read error in " + form + ": Input/output error");
  EXPECT_EQ(temporary_.replaced, 1);  // emptied all the same
  EXPECT_EQ(temporary_.content, "");

  files_.Heal();
  // Now the form converts and is written, and reading the text back fails. The pane must keep its
  // line here too, so it may not be changed before the whole text has been read.
  temporary_.readFailing = "Input/output error";
  EXPECT_FALSE(Load(form, lines, error));
  EXPECT_EQ(error, "Stream read error in a temporary text in memory: Input/output error");
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"kept"}));
}

TEST_F(LoadDFMTest, WhereNoTemporaryFileCanBeMadeTheLoadFailsUntilOneCan) {
  const std::string form = Form("a.dfm", BinaryForm());
  // A folder that does not exist and a plain file in a folder's place give two different system
  // errors, which the EndsWith check below tells apart.
  for (const std::string& folder : {root_ / "no-such-folder", Form("plain-file", "")}) {
    SCOPED_TRACE(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
    LineList lines;
    lines.Assign({"kept"});
    EXPECT_FALSE(LoadDFM(form, lines, temporary_));
    std::string error;
    EXPECT_FALSE(LoadDFM(form, lines, temporary_, error));
    EXPECT_THAT(error, ::testing::StartsWith("Cannot write the form text to a temporary file in " + folder + ": "));
    EXPECT_THAT(error, ::testing::EndsWith(folder == root_ / "no-such-folder" ? "No such file or directory"
                                                                              : "Not a directory"));
    EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"kept"}));
  }
  ::setenv("TMPDIR", TmpDir().c_str(), 1);
  LineList lines;
  // The same temporary_ failed four times above and works once TMPDIR is good, so the folder is
  // looked up when a file is needed, not fixed at construction, and a failure is not remembered.
  ASSERT_TRUE(LoadDFM(form, lines, temporary_));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(kFormText));
}

TEST_F(LoadDFMTest, TheTemporaryFileHasNoNameIsTheOwnersAloneAndGoesWithItsOwner) {
  const std::string good = Form("a.dfm", BinaryForm());
  const std::string bad = Form("unit1.pas", "unit Unit1;\r\n");
  {
    TemporaryFormText temporary;
    LineList lines;
    for (int load = 0; load < 20; ++load) {
      ASSERT_TRUE(LoadDFM(good, lines, temporary));
      // A failed load between the good ones shows that the error path leaves no named file behind
      // and opens no further descriptor.
      ASSERT_FALSE(LoadDFM(bad, lines, temporary));
      ASSERT_THAT(Names(), IsEmpty());
    }
    // One file for every load, however many there are.
    const auto open = OpenInTmpDir();
    // The fixture's temporary_ has loaded nothing in this test and holds no file, so the one
    // descriptor belongs to the local object.
    ASSERT_THAT(open, SizeIs(1));
    EXPECT_THAT(open[0].second, ::testing::EndsWith(" (deleted)"));
    struct stat info {};
    // Calling stat on the /proc/self/fd path reaches the open file itself, though no name leads to
    // it any more. A link count of 0 confirms that, and 0600 lets nobody but the owner read or
    // write.
    ASSERT_EQ(::stat(open[0].first.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  EXPECT_THAT(OpenInTmpDir(), IsEmpty());
  EXPECT_THAT(Names(), IsEmpty());
}

TEST_F(LoadDFMTest, AFilePlantedInTheTemporaryFolderIsNeitherReadNorWritten) {
  const std::string planted = "object Planted: TPlanted\r\nend\r\n";
  Form("tmp/tmpdfm.asc", planted);
  LineList lines;
  ASSERT_TRUE(LoadDFM(Form("a.dfm", "object A: TA\r\nend\r\n"), lines, temporary_));
  // The very name the file had, or is shown with, taken by somebody else's file.
  const auto open = OpenInTmpDir();
  ASSERT_THAT(open, SizeIs(1));
  std::string name = open[0].second;
  // The suffix " (deleted)" is 10 characters long, counting its leading space.
  if (name.ends_with(" (deleted)")) name.resize(name.size() - 10);
  Form("tmp/" + FileNamePart(name), planted);

  // This load has to go through the descriptor already held. Opening the file again by name would
  // reach the planted one, and its lines or its changed content would fail the checks below.
  ASSERT_TRUE(LoadDFM(Form("b.dfm", "object B: TB\r\n  Tag = 2\r\nend\r\n"), lines, temporary_));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"object B: TB", "  Tag = 2", "end"}));
  EXPECT_EQ(ReadWholeFile(TmpDir() + "/tmpdfm.asc"), planted);
  EXPECT_EQ(ReadWholeFile(name), planted);
}

// Two instances started at once, as the desktop entry starts one for each file: each process
// loads its own form over and over, and must see its own lines every time.
TEST_F(LoadDFMTest, TwoProcessesLoadingAtOnceEachGetTheirOwnLines) {
  // The two forms differ in names, line count and length, so any mixing of their texts shows up in
  // the comparison.
  const Lines ownLines[] = {{"object A: TA", "  Caption = '" + std::string(200, 'a') + "'", "end"},
                            {"object B: TB", "end"}};
  const std::string files[] = {Form("a.dfm", Joined(ownLines[0])), Form("b.dfm", Joined(ownLines[1]))};
  // The pipe is a starting gate: nothing is ever written to it, and a read on it returns 0 once
  // every copy of its writing end is closed. That is why the child closes its own copy before it
  // reads, or it would wait for itself for ever.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) != 0) ::_exit(3);  // both start when the pipe closes
      // Made after the fork, so each process opens a file of its own; a descriptor inherited from
      // the parent would share one file and one offset.
      TemporaryFormText temporary;
      LineList lines;
      for (int load = 0; load < 1000; ++load) {
        // The child reports through its exit code and leaves by _exit, so neither the test
        // framework nor the fixture's TearDown and destructors run a second time in the copy.
        if (!LoadDFM(files[child], lines, temporary)) ::_exit(2);
        if (lines.ToVector() != ownLines[child]) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  // The parent has closed its writing end by now, which opens the gate; waiting before that would
  // block all three processes.
  for (int child = 0; child < 2; ++child) {
    int status = 0;
    ASSERT_EQ(::waitpid(children[child], &status, 0), children[child]);
    // A child killed by a signal has no exit code to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status)) << "child " << child;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "child " << child << ": 1 another's lines, 2 a failed load";
  }
  EXPECT_THAT(Names(), IsEmpty());
}

}  // namespace
}  // namespace quarlin::testing
