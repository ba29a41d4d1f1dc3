// Saving the generated lines.
#include "generator/pas_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;

LineList Pane(std::vector<std::string> lines) {
  LineList pane;
  pane.Assign(std::move(lines));
  return pane;
}

TEST(UnitNameForPath, DropsTheLastFourCharactersOfTheFileName) {
  EXPECT_EQ(UnitNameForPath("/out/MYFORM.PAS"), "MYFORM");
  EXPECT_EQ(UnitNameForPath("A.PAS"), "A");
  EXPECT_EQ(UnitNameForPath("/x/A.P"), "A.P");
  EXPECT_EQ(UnitNameForPath("/dir.d/unit1.pas"), "unit1");
}

TEST(SavePasFile, NamesTheUnitAndEndsEveryLineWithCrLf) {
  TempFolder folder;
  LineList pane = Pane({"unit", "", "interface", "end."});
  const std::string path = folder / "MYFORM.PAS";
  SavePasFile(path, pane);
  EXPECT_EQ(ReadFile(path), "unit MYFORM;\r\n\r\ninterface\r\nend.\r\n");
  // Saved again under another name, the first line names the second file.
  SavePasFile(folder / "OTHER.PAS", pane);
  EXPECT_EQ(pane.Get(0), "unit OTHER;");
  EXPECT_EQ(ReadFile(folder / "OTHER.PAS"), "unit OTHER;\r\n\r\ninterface\r\nend.\r\n");
}

TEST(SavePasFile, ProcedureOutputKeepsItsFirstLine) {
  TempFolder folder;
  LineList pane = Pane({"{** Runtime Form Creation Procedure - Parsed from A.DFM **}", "end;"});
  SavePasFile(folder / "A.PAS", pane);
  EXPECT_EQ(ReadFile(folder / "A.PAS"), "{** Runtime Form Creation Procedure - Parsed from A.DFM **}\r\nend;\r\n");
}

TEST(SavePasFile, AnEmptyPaneWritesNoFile) {
  TempFolder folder;
  LineList pane;
  EXPECT_THROW(SavePasFile(folder / "A.PAS", pane), EListError);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(SavePasFile, AFileThatCannotBeCreatedIsNamedInTheError) {
  TempFolder folder;
  LineList pane = Pane({"unit"});
  const std::string missingFolder = folder / "no/such/A.PAS";
  try {
    SavePasFile(missingFolder, pane);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_STREQ(e.what(), ("Cannot create file " + missingFolder + ": No such file or directory").c_str());
  }
  EXPECT_EQ(pane.Get(0), "unit A;");  // the first line was named already

  const std::string readOnly = folder.Write("RO.PAS", "old");
  ::chmod(readOnly.c_str(), 0444);
  EXPECT_THROW(SavePasFile(readOnly, pane), EFCreateError);
  EXPECT_EQ(ReadFile(readOnly), "old");
}

TEST(SavePasFile, AFailedWriteLeavesTheOldFileAsItWas) {
  TempFolder folder;
  const std::string path = folder.Write("BIG.PAS", "old content");
  LineList pane = Pane(std::vector<std::string>(100000, std::string(70, 'x')));
  // A file size limit stands in for a full disk.
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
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
  const mode_t mask = ::umask(022);
  SavePasFile(folder / "NEW.PAS", pane);
  ::umask(mask);
  struct stat info {};
  ::stat((folder / "NEW.PAS").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  const std::string old = folder.Write("OLD.PAS", "");
  ::chmod(old.c_str(), 0640);
  SavePasFile(old, pane);
  ::stat(old.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace quarlin::testing
