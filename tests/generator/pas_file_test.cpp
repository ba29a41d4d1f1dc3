// Saving the generated lines.
#include "generator/pas_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/memory_file_system.h"
#include "support/errors.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;

// SavePasFile changes the first line of the list it is given, so the tests keep this result in a
// named variable and look at it again after saving.
LineList Pane(std::vector<std::string> lines) {
  LineList pane;
  pane.Assign(std::move(lines));
  return pane;
}

// The file names a form's code takes and the unit names they give, one rule for every place: a
// name that makes no Pascal identifier is told why and given one that does, and a file that is
// to hold a unit under such a name is refused with that name suggested.
TEST(UnitNames, FileNamesGiveUnitNamesThatCompile) {
  struct Case {
    const char* form;        // the form file
    const char* why;         // why its name makes no unit name, empty when it makes one
    const char* suggested;   // the unit name suggested for it
    const char* beside;      // its code's file in a batch of units (NAME_rt.pas)
    const char* procedure;   // the same for procedures, which are named by no heading
  } cases[] = {
      {"1-settings.dfm", "it begins with a digit", "_1_settings", "_1_settings_rt.pas", "1-settings_rt.pas"},
      {"Main Form.dfm", "it holds a blank", "Main_Form", "Main_Form_rt.pas", "Main Form_rt.pas"},
      {"Fen\xC3\xAAtre.lfm", "it holds the letter \xC3\xAA, which is not ASCII", "Fenetre", "Fenetre_rt.pas",
       "Fen\xC3\xAAtre_rt.pas"},
      {"unit.dfm", "it is a word Pascal reserves", "unit1", "unit_rt.pas", "unit_rt.pas"},
      {"Form1.dfm", "", "Form1", "Form1_rt.pas", "Form1_rt.pas"},
      {"Main.Form.DFM", "", "Main.Form", "Main.Form_rt.pas", "Main.Form_rt.pas"},
      {"\xD0\x9E\xD0\xBA\xD0\xBD\xD0\xBE.dfm", "it holds the letter \xD0\x9E, which is not ASCII", "Unit1",
       "_rt.pas", "\xD0\x9E\xD0\xBA\xD0\xBD\xD0\xBE_rt.pas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string name = UnitNameForPath(c.form);
    EXPECT_EQ(WhyNoUnitName(name), c.why);
    EXPECT_EQ(SuggestedUnitName(name), c.suggested);
    EXPECT_EQ(WhyNoUnitName(SuggestedUnitName(name)), "");
    EXPECT_EQ(ResultFileName(c.form, true), c.beside);
    EXPECT_EQ(ResultFileName(c.form, false), c.procedure);
    EXPECT_EQ(WhyNoUnitName(UnitNameForPath(ResultFileName(c.form, true))), "");
    // The unit's file is named as the unit, or refused with a name that would do.
    LineList lines;
    lines.Assign({"unit"});
    const std::string file = "/out/" + name + ".pas";
    if (*c.why == '\0') {
      NameUnit(file, lines);
      EXPECT_EQ(lines.Get(0), "unit " + name + ";");
      continue;
    }
    try {
      NameUnit(file, lines);
      ADD_FAILURE() << "no error";
    } catch (const EUnitNameError& e) {
      EXPECT_EQ(e.what(), file + ": a unit's file is named as the unit, and " + name + " makes no Pascal unit name (" +
                              c.why + "): name it " + c.suggested + ".pas");
    }
    EXPECT_EQ(lines.Get(0), "unit");
  }
  EXPECT_EQ(UnitNameForPath("/x/A.PAS"), "A");
  EXPECT_EQ(UnitNameForPath("/dir.d/unit1.pp"), "unit1");
  EXPECT_EQ(UnitNameNotice("Main Form.dfm", "Main_Form_rt"),
            "its file name makes no Pascal unit name (it holds a blank): the unit is named Main_Form_rt");
  EXPECT_EQ(UnitNameNotice("Form1.dfm", "Form1_rt"), "");
}

TEST(SavePasFile, NamesTheUnitAndEndsEveryLineWithCrLf) {
  MemoryFileSystem files;
  files.AddFolder("/out");
  // The first line is the bare word unit, and the name comes from the path. The empty second line
  // still has to give a line end of its own.
  LineList pane = Pane({"unit", "", "interface", "end."});
  SavePasFile("/out/MYFORM.PAS", pane, files);
  EXPECT_EQ(files.Content("/out/MYFORM.PAS"), "unit MYFORM;\r\n\r\ninterface\r\nend.\r\n");
  // Saved again under another name, the first line names the second file.
  SavePasFile("/out/OTHER.PAS", pane, files);
  // The second save starts from "unit MYFORM;", so the whole line has to be replaced; adding to it
  // would leave both names.
  EXPECT_EQ(pane.Get(0), "unit OTHER;");
  EXPECT_EQ(files.Content("/out/OTHER.PAS"), "unit OTHER;\r\n\r\ninterface\r\nend.\r\n");
}

TEST(SavePasFile, ProcedureOutputKeepsItsFirstLine) {
  MemoryFileSystem files;
  files.AddFolder("/out");
  LineList pane = Pane({"{** Runtime Form Creation Procedure - Parsed from A.DFM **}", "end;"});
  SavePasFile("/out/A.PAS", pane, files);
  EXPECT_EQ(files.Content("/out/A.PAS"), "{** Runtime Form Creation Procedure - Parsed from A.DFM **}\r\nend;\r\n");
}

TEST(SavePasFile, AnEmptyPaneWritesNoFile) {
  MemoryFileSystem files;
  files.AddFolder("/out");
  LineList pane;
  // With no first line to look at, the list itself raises the error, and this has to happen before
  // the file is created.
  EXPECT_THROW(SavePasFile("/out/A.PAS", pane, files), EListError);
  EXPECT_THAT(files.Paths(), ElementsAre("/out"));
}

TEST(SavePasFile, AFileThatCannotBeCreatedIsNamedInTheError) {
  MemoryFileSystem files;
  files.AddFolder("/out");
  LineList pane = Pane({"unit"});
  try {
    SavePasFile("/out/no/such/A.PAS", pane, files);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_STREQ(e.what(), "Cannot create file /out/no/such/A.PAS: No such file or directory");
  }
  EXPECT_EQ(pane.Get(0), "unit A;");  // the first line was named already

  files.AddFile("/out/RO.PAS", "old", true);
  EXPECT_THROW(SavePasFile("/out/RO.PAS", pane, files), EFCreateError);
  EXPECT_EQ(files.Content("/out/RO.PAS"), "old");
}

TEST(SavePasFile, AFailureAtAnyStepLeavesTheOldFileAsItWas) {
  using Step = MemoryFileSystem::Step;
  struct Case {
    Step step;
    // A std::string makes EXPECT_EQ compare the text of what(); two plain char pointers would be
    // compared as addresses.
    std::string error;
  } cases[] = {
      {Step::Create, "Cannot create file /out/A.PAS: No space left on device"},
      {Step::Write, "Stream write error in /out/A.PAS: No space left on device"},
      {Step::Commit, "Cannot create file /out/A.PAS: No space left on device"},
  };
  for (const Case& c : cases) {
    // Each case gets its own file system, so a failure set for one step cannot show up in the
    // next.
    MemoryFileSystem files;
    files.AddFile("/out/A.PAS", "old content");
    files.Fail("/out/A.PAS", c.step, "No space left on device", 1000);
    LineList pane = Pane(std::vector<std::string>(100, std::string(70, 'x')));
    try {
      SavePasFile("/out/A.PAS", pane, files);
      // Unlike FAIL, this does not leave the test, so the content check and the remaining cases
      // still run.
      ADD_FAILURE() << "saved";
    } catch (const QuarlinError& e) {
      EXPECT_EQ(e.what(), c.error);
    }
    EXPECT_EQ(files.Content("/out/A.PAS"), "old content");
  }
}

// The disk's own part of saving: a full disk part-way, and the permissions of what it writes.
TEST(SavePasFile, AFailedWriteLeavesTheOldFileAsItWas) {
  TempFolder folder;
  const std::string path = folder.Write("BIG.PAS", "old content");
  // Each line takes 72 bytes with its CR LF, 7,200,000 in all, far beyond the limit of 1,048,576
  // set below, so the write has to break off part-way.
  LineList pane = Pane(std::vector<std::string>(100000, std::string(70, 'x')));
  // A file size limit stands in for a full disk.
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the process.
  // The limit holds for the whole process, so the old one is kept and put back before the results
  // are checked.
  rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered; with the hard one untouched, the process may raise it again.
  small.rlim_cur = 1 << 20;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(SavePasFile(path, pane), EWriteError);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no leftovers
}

TEST(SavePasFile, ANewFileGetsTheUsualPermissionsAndAnOldOneKeepsItsOwn) {
  TempFolder folder;
  LineList pane = Pane({"x"});
  // The mask decides what a new file gets, 0666 without 022 being 0644, so it is fixed here and
  // put back right after the save.
  const mode_t mask = ::umask(022);
  SavePasFile(folder / "NEW.PAS", pane);
  ::umask(mask);
  struct stat info {};
  ::stat((folder / "NEW.PAS").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  const std::string old = folder.Write("OLD.PAS", "");
  ::chmod(old.c_str(), 0640);
  // 0640 differs from the 0644 of a new file, so a replacement that forgot to take over the old
  // mode would show.
  SavePasFile(old, pane);
  ::stat(old.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace quarlin::testing
