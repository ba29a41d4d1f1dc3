// The uses clause of the companion Pascal file.
#include "generator/uses_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/memory_file_system.h"
#include "support/errors.h"
#include "generation_run.h"
#include "scripted_prompts.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs ImportUses on Pascal text held in memory and compares the lines handed to its callback with
// the expected clause. Import joins the file system, the scripted answers and the collected
// output: Write stores a file under /p/ and returns the path that Run passes on. Since each line
// is collected as it arrives, a test can still see what was delivered before an exception. The
// last two tests use GenerationRun and a TempFolder instead, so the same clause is checked inside
// a generated unit.
struct Import {
  MemoryFileSystem files;
  ScriptedPrompts prompts;
  LineList output;
  std::string Write(const std::string& name, const std::string& content) { return files.AddFile("/p/" + name, content); }
  Lines Run(const std::string& path) {
    ImportUses(path, prompts, [&](std::string_view line) { output.Add(line); }, files);
    return output.ToVector();
  }
};

TEST(CompanionPath, ReplacesTheLastThreeCharacters) {
  EXPECT_EQ(CompanionPath("/forms/MAIN.DFM"), "/forms/MAIN.pas");
  EXPECT_EQ(CompanionPath("/forms/main.lfm"), "/forms/main.pas");
  // With fewer than three characters nothing of the name is left. In the longer names the dot
  // stays, because only the letters after it are replaced.
  EXPECT_EQ(CompanionPath("ab"), "pas");
}

TEST(ImportUses, CopiesTheClauseFromItsUsesLineToItsSemicolon) {
  struct Case {
    const char* what;
    std::string file;
    Lines copied;
  };
  // Both ends are found by plain, case-sensitive search: copying starts at the first line holding
  // "uses" and stops after the first line from there holding ";". In the comment row one line
  // meets both conditions, so the real clause below it is never reached.
  const Case cases[] = {
      {"one line", "unit Main;\r\ninterface\r\nuses Forms, Classes;\r\ntype\r\n", {"uses Forms, Classes;"}},
      {"over several lines, as they stand",
       "unit Main;\ninterface\nuses\n  Windows, { the API }\n  Forms;\nimplementation\n",
       {"uses", "  Windows, { the API }", "  Forms;"}},
      {"the first line holding uses, even inside a word",
       "{ this causes trouble; }\nuses Forms;\n",
       {"{ this causes trouble; }"}},
      {"Uses and USES are not the word", "Uses A;\nUSES B;\nuses C;\n", {"uses C;"}},
      {"line ends CR only", "unit X;\ruses A,\r  B;\r", {"uses A,", "  B;"}},
  };
  for (const auto& c : cases) {
    // Run returns everything collected since construction, so each case needs an Import of its
    // own.
    Import import;
    EXPECT_EQ(import.Run(import.Write("Main.pas", c.file)), c.copied) << c.what;
    EXPECT_THAT(import.prompts.asked, IsEmpty());
  }
}

TEST(ImportUses, AClauseThatNeverEndsFailsAfterTheLinesFound) {
  Import import;
  EXPECT_THROW(import.Run(import.Write("A.pas", "uses\n  Forms,\n  Classes\n")), EListError);
  EXPECT_THAT(import.output.ToVector(), ElementsAre("uses", "  Forms,", "  Classes"));

  // Here the search for the first line already runs off the end, as "Uses" does not match, so no
  // line is delivered before the same exception.
  Import none;
  EXPECT_THROW(none.Run(none.Write("B.pas", "Uses Forms;\n")), EListError);
  EXPECT_THAT(none.output.ToVector(), IsEmpty());
}

// An empty file ends quietly, unlike a file that has lines but no clause, which throws EListError.
TEST(ImportUses, AFileWithoutLinesGivesNoClause) {
  Import import;
  EXPECT_THAT(import.Run(import.Write("Empty.pas", "")), IsEmpty());
  EXPECT_THAT(import.prompts.asked, IsEmpty());
}

TEST(ImportUses, AMissingFileIsAskedForUntilFoundOrGivenUp) {
  Import import;
  const std::string missing = "/p/Gone.pas";
  const std::string other = import.Write("Other.pas", "uses Other;\n");
  // OK, the dialog cancelled before it was ever confirmed (empty name), OK again, a file chosen.
  import.prompts.answers = {Answer::Ok, Answer::Ok};
  import.prompts.companions = {"", other};
  // The first OK opens a dialog that returns the empty name, which is then itself looked up and
  // not found. The second OK yields Other.pas, and its clause is copied.
  EXPECT_THAT(import.Run(missing), ElementsAre("uses Other;"));
  EXPECT_THAT(import.prompts.asked, ElementsAre("File not found: " + missing, "File not found: "));
  EXPECT_EQ(import.prompts.companionDialogs, 2);

  Import givenUp;
  // Cancel ends the import without a dialog, an exception or any line.
  givenUp.prompts.answers = {Answer::Cancel};
  EXPECT_THAT(givenUp.Run(missing), IsEmpty());
  EXPECT_EQ(givenUp.prompts.companionDialogs, 0);
}

TEST(ImportUses, ANameThatDiffersOnlyInLetterCaseServes) {
  Import import;
  import.Write("Main.PAS", "uses Forms;\n");
  EXPECT_THAT(import.Run("/p/Main.pas"), ElementsAre("uses Forms;"));
  EXPECT_THAT(import.prompts.asked, IsEmpty());
}

TEST(ImportUses, AFileThatCannotBeReadFailsWithItsName) {
  Import import;
  const std::string file = import.Write("Main.pas", "uses Forms;\n");
  import.files.Fail(file, MemoryFileSystem::Step::Read);
  try {
    import.Run(file);
    // Reached only if nothing was thrown. The try block is needed because the message is checked
    // as well as the type.
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error in /p/Main.pas: Input/output error");
  }
  EXPECT_THAT(import.output.ToVector(), IsEmpty());
}

// Through the generator, which reads the companion from the disk.

TEST(ImportUses, UnitModeTakesTheClauseOfTheFormFilesCompanion) {
  TempFolder folder;
  folder.Write("MAIN.pas", "unit Main;\ninterface\nuses Forms;\n");
  GenerationRun run({"object Form1: TForm1", "end"});
  // MAIN.DFM is never written to the folder: its path only serves to derive MAIN.pas, while the
  // form's lines were given to GenerationRun.
  run.options.formFilePath = folder / "MAIN.DFM";
  const Lines out = run.Run(true);
  EXPECT_THAT(Lines(out.begin(), out.begin() + 7),
              ElementsAre("unit", "", "interface", "", "uses Forms;", "", "Procedure CreateForm_Form1;"));
}

TEST(ImportUses, AnUnendedClauseEndsTheRunWithTheLinesSoFar) {
  TempFolder folder;
  GenerationRun run({"object Form1: TForm1", "end"});
  run.options.usesFile = folder.Write("U.pas", "uses Forms,\n");
  EXPECT_THROW(run.Run(true), EListError);
  // Run threw and returned nothing, so the lines are taken from run.output.
  EXPECT_THAT(run.output.ToVector(), ElementsAre("unit", "", "interface", "", "uses Forms,"));
}

}  // namespace
}  // namespace quarlin::testing
