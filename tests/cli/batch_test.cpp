// Batches: folders, output places, threads, failures, the report.
#include "cli/batch.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch/batch_plan.h"
#include "cli/arguments.h"
#include "cli/cli_run.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Every file below `root`, by relative path, with its content.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // The map sorts by path, so two trees compare equal whatever order the disk lists them in.
  // Folders are not recorded, so an empty one goes unnoticed.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = ReadFile(entry.path());
  return files;
}

// A project: forms in a tree, one with a companion file, one that is not a form file at all.
struct Project {
  // Declared before src, whose initialiser uses it; members are initialised in the order of their
  // declaration.
  TempFolder folder;
  fs::path src = folder.path() / "src";
  Project() {
    fs::create_directories(src / "sub" / "deep");
    // The three forms end in .dfm, .DFM and .lfm, so a walk has to know the extensions in either
    // letter case.
    folder.Write("src/Main.dfm", ButtonForm("Main"));
    folder.Write("src/Main.pas", "unit Main;\ninterface\nuses Forms;\n");
    folder.Write("src/sub/About.DFM", ButtonForm("About"));
    folder.Write("src/sub/deep/Dialog.lfm", ButtonForm("Dialog"));
    folder.Write("src/sub/notes.txt", "not a form");
  }
};

TEST(Batch, ATreeGivesTheSameFilesOnOneThreadAndOnEight) {
  Project project;
  // Both runs write to the same folder, because messages may name output paths and the two error
  // streams are compared as whole texts.
  const std::string out = project.folder / "out";
  Cli first({"convert", "-r", project.src.string(), "-d", out, "-j", "1", "--unit"});
  ASSERT_EQ(first.code, 0) << first.err.str();
  const auto files = Tree(out);
  // Without this the second run would find its results already in place and leave them alone, and
  // the comparison would say nothing about eight threads.
  fs::remove_all(out);
  Cli second({"convert", "-r", project.src.string(), "-d", out, "-j8", "--unit"});
  ASSERT_EQ(second.code, 0) << second.err.str();
  EXPECT_EQ(files, Tree(out));
  // Warnings and progress lines must come in the same order too, not in the order in which threads
  // happen to finish.
  EXPECT_EQ(first.err.str(), second.err.str());

  std::vector<std::string> names;
  for (const auto& [name, content] : files) names.push_back(name);
  EXPECT_THAT(names, ElementsAre("Main.pas", "sub/About.pas", "sub/deep/Dialog.pas"));
  // The uses clause comes from the companion src/Main.pas, and its bare line feeds come out as CR
  // LF. About has no companion, so its unit has blank lines where the clause would stand.
  EXPECT_THAT(files.at("Main.pas"), StartsWith("unit Main;\r\n\r\ninterface\r\n\r\nuses Forms;\r\n"));
  EXPECT_THAT(files.at("sub/About.pas"), StartsWith("unit About;\r\n\r\ninterface\r\n\r\n\r\n"));
  EXPECT_THAT(first.err.str(), HasSubstr("3 files: 3 converted, 0 failed, 0 skipped\n"));
  // The forms without a companion file are named in their warnings.
  EXPECT_THAT(first.err.str(), HasSubstr("quarlin: warning: " + (project.src / "sub/About.DFM").string() + ": File not found: "));
}

TEST(Batch, OutputsThatAlreadyHoldTheResultAreLeftAlone) {
  Project project;
  const std::string out = project.folder / "out";
  // Tells a replaced file from one left alone: a new file put in the old one's place has another
  // inode, while equal content alone could not show that nothing was written.
  const auto inode = [](const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
  };
  ASSERT_EQ(Cli({"convert", "-r", project.src.string(), "-d", out, "-q"}).code, 0);
  const auto main = inode(out + "/Main.pas"), about = inode(out + "/sub/About.pas");
  // Changes one form of the three, so the next run has to replace About.pas and keep Main.pas.
  project.folder.Write("src/sub/About.DFM", ButtonForm("Changed"));
  ASSERT_EQ(Cli({"convert", "-r", project.src.string(), "-d", out, "-q"}).code, 0);
  EXPECT_EQ(inode(out + "/Main.pas"), main);
  EXPECT_NE(inode(out + "/sub/About.pas"), about);
  EXPECT_THAT(ReadFile(out + "/sub/About.pas"), HasSubstr("CreateForm_Changed"));
  // A file of the result's size that differs in one byte, its last, is replaced.
  const std::string result = ReadFile(out + "/Main.pas");
  // With the size unchanged, only a comparison of the content through to its end can notice the
  // difference.
  project.folder.Write("out/Main.pas", result.substr(0, result.size() - 1) + "X");
  // Taken again after the test's own write, so that the change looked for below can come only from
  // the run.
  const auto changed = inode(out + "/Main.pas");
  ASSERT_EQ(Cli({"convert", "-r", project.src.string(), "-d", out, "-q"}).code, 0);
  EXPECT_NE(inode(out + "/Main.pas"), changed);
  EXPECT_EQ(ReadFile(out + "/Main.pas"), result);
}

TEST(Batch, WithoutAnOutputFolderResultsGoBesideTheirForms) {
  Project project;
  Cli run({"text", (project.src / "Main.dfm").string(), (project.src / "sub/About.DFM").string(), "-q"});
  ASSERT_EQ(run.code, 0) << run.err.str();
  // With -q a run without warnings or failures prints nothing at all, not even the closing count.
  EXPECT_EQ(run.err.str(), "");
  // The form is text already, so converting it to text gives it back byte for byte.
  EXPECT_EQ(ReadFile((project.src / "Main.txt").string()), ButtonForm("Main"));
  EXPECT_TRUE(fs::exists(project.src / "sub/About.txt"));
}

// A unit and its file are named alike, and the name compiles: a batch of units names each result
// so, and says why where the form's name makes no unit name; -o refuses a file whose name makes
// none, before anything is written; standard output's unit is named as a batch would name it.
// Procedures are named by no heading, and keep their forms' names.
TEST(Batch, UnitsAreNamedSoThatTheyCompile) {
  TempFolder folder;
  folder.Write("src/Main Form.dfm", ButtonForm("Main"));
  folder.Write("src/1-settings.dfm", ButtonForm("Settings"));
  folder.Write("src/Form1.dfm", ButtonForm("Form1"));
  // With no -d the results go beside their forms, where each name takes the ending _rt.
  Cli units({"convert", "-r", folder / "src", "--unit", "-q"});
  ASSERT_EQ(units.code, 0) << units.err.str();
  EXPECT_THAT(ReadFile(folder / "src/Main_Form_rt.pas"), StartsWith("unit Main_Form_rt;\r\n"));
  // Two changes make this name: the leading digit gets an underscore before it, and the hyphen
  // becomes one. So 1-settings turns into _1_settings, and _rt follows.
  EXPECT_THAT(ReadFile(folder / "src/_1_settings_rt.pas"), StartsWith("unit _1_settings_rt;\r\n"));
  EXPECT_THAT(ReadFile(folder / "src/Form1_rt.pas"), StartsWith("unit Form1_rt;\r\n"));
  EXPECT_THAT(units.err.str(), HasSubstr("quarlin: warning: " + folder / "src/Main Form.dfm" +
                                         ": its file name makes no Pascal unit name (it holds a blank): the unit is "
                                         "named Main_Form_rt\n"));
  EXPECT_THAT(units.err.str(), HasSubstr("(it begins with a digit): the unit is named _1_settings_rt\n"));

  // A file named with -o is not renamed behind the user's back: the run ends with code 2, and the
  // message offers the name that would do.
  Cli named({"convert", folder / "src/1-settings.dfm", "--unit", "-o", folder / "1-settings.pas"});
  EXPECT_EQ(named.code, 2);
  EXPECT_EQ(named.err.str(), "quarlin: " + folder / "1-settings.pas" +
                                 ": a unit's file is named as the unit, and 1-settings makes no Pascal unit name (it "
                                 "begins with a digit): name it _1_settings.pas\nTry 'quarlin --help'.\n");
  EXPECT_FALSE(fs::exists(folder / "1-settings.pas"));
  Cli toStdout({"convert", folder / "src/1-settings.dfm", "--unit"});
  EXPECT_EQ(toStdout.code, 0) << toStdout.err.str();
  // Nothing is written beside the form here, so the unit's name goes without _rt.
  EXPECT_THAT(toStdout.out.str(), StartsWith("unit _1_settings;\r\n"));

  Cli procedures({"convert", "-r", folder / "src", "-q", "--force"});
  ASSERT_EQ(procedures.code, 0) << procedures.err.str();
  // The blank and the hyphen stay in these file names, unlike in those of the units above.
  EXPECT_TRUE(fs::exists(folder / "src/Main Form_rt.pas"));
  EXPECT_TRUE(fs::exists(folder / "src/1-settings_rt.pas"));
}

TEST(Batch, AFailureSkipsTheRestUnlessToldToGoOn) {
  Project project;
  // An empty file is enough to fail: the walk takes it for its extension, and reading it finds no
  // form at offset 0.
  project.folder.Write("src/sub/Broken.dfm", "");  // not a form file
  const std::string out = project.folder / "out";
  // On four threads Dialog.lfm may be worked on before Broken.dfm has failed; it must still count
  // as skipped and leave no result, as on one thread.
  Cli stops({"convert", "-r", project.src.string(), "-d", out, "-j", "4"});
  // Code 1 means that a form failed; a command line that is refused gives 2.
  EXPECT_EQ(stops.code, 1);
  // In name order: Main.dfm, sub/About.DFM, sub/Broken.dfm, sub/deep/Dialog.lfm.
  EXPECT_THAT(stops.err.str(), HasSubstr("4 files: 2 converted, 1 failed, 1 skipped\nfailed:\n  " +
                                         (project.src / "sub/Broken.dfm").string() +
                                         ": offset 0: not a form file: the file is empty\n"));
  EXPECT_FALSE(fs::exists(fs::path(out) / "sub/deep/Dialog.pas"));
  for (const auto& entry : fs::recursive_directory_iterator(out))  // no half-made files either
    EXPECT_THAT(entry.path().filename().string(), Not(StartsWith(".")));

  // A folder of its own, so that the results checked below can come only from this second run.
  const std::string all = project.folder / "all";
  Cli goesOn({"convert", "-r", project.src.string(), "-d", all, "--keep-going", "--report", project.folder / "r.json"});
  EXPECT_EQ(goesOn.code, 1);
  EXPECT_THAT(goesOn.err.str(), HasSubstr("4 files: 3 converted, 1 failed, 0 skipped\n"));
  EXPECT_TRUE(fs::exists(fs::path(all) / "sub/deep/Dialog.pas"));
  const std::string report = ReadFile(project.folder / "r.json");
  // The expected text stops at bytes_out, so the size of the result is left open, while bytes_in
  // must be the exact size of the form.
  EXPECT_THAT(report, HasSubstr("{\"path\": \"" + (project.src / "Main.dfm").string() + "\", \"output\": \"" + all +
                                "/Main.pas\", \"status\": \"converted\", \"message\": \"\", \"components\": 1, "
                                "\"bytes_in\": " + std::to_string(ButtonForm("Main").size()) + ", \"bytes_out\": "));
  // A failed form is reported with zero counts. The time taken varies from run to run, so the text
  // ends before its value.
  EXPECT_THAT(report, HasSubstr("\"status\": \"failed\", \"message\": \"offset 0: not a form file: the file is empty\", \"components\": 0, "
                                "\"bytes_in\": 0, \"bytes_out\": 0, \"milliseconds\": "));
}

// An output folder that cannot be made fails the forms whose results go there, with its reason;
// the others go on.
TEST(Batch, AFolderThatCannotBeMadeFailsItsFormsWithTheReason) {
  Project project;
  const std::string out = project.folder / "out";
  // A file named sub stands in the way of out/sub and so of out/sub/deep as well; out itself
  // exists, which lets Main.pas be written.
  project.folder.Write("out/sub", "a file where the folder would be");
  Cli run({"convert", "-r", project.src.string(), "-d", out, "-k"});
  EXPECT_EQ(run.code, 1);
  // Dialog.lfm needs out/sub/deep, yet its message too begins with out/sub, the part of the path
  // that cannot be made.
  for (const char* form : {"sub/About.DFM", "sub/deep/Dialog.lfm"})
    EXPECT_THAT(run.err.str(), HasSubstr("  " + (project.src / form).string() + ": Cannot create the folder " + out + "/sub"));
  EXPECT_THAT(run.err.str(), HasSubstr("3 files: 1 converted, 2 failed"));
  EXPECT_TRUE(fs::exists(out + "/Main.pas"));
}

TEST(Batch, CommandLinesThatCannotBeCarriedOutAreRefusedBeforeAnythingIsWritten) {
  Project project;
  project.folder.Write("other/Main.dfm", ButtonForm("Other"));
  project.folder.Write("texts/Form.txt", ButtonForm("T"));
  const std::string out = project.folder / "out";
  const std::string main = (project.src / "Main.dfm").string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each line breaks one rule of the command line and is matched by a part of its message. Several
  // pass -d, so a run that made its output folder before checking would be caught after the loop.
  const Case cases[] = {
      {{"convert", project.src.string(), "-d", out}, "is a folder; -r converts"},
      {{"convert", main, main, "--strings", "ask"}, "'ask' needs one form file"},
      {{"convert", main, "-d", out, "-o", "x.pas"}, "use -d OUTDIR"},
      {{"convert", main, "-d", out, "--uses", "x.pas"}, "--uses is for one form file"},
      {{"convert", main, project.folder / "none.dfm"}, "no such file or folder"},
      {{"convert", main, "-", "-d", out}, "standard input"},
      {{"text", main, "--unit"}, "belongs to convert"},
      {{"convert", main, "-j", "0"}, "number of threads"},
  };
  for (const auto& c : cases) {
    Cli run(c.args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_THAT(run.err.str(), HasSubstr(c.message));
  }
  // Looked at after all cases, so one check covers every run that was given this folder.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(project.src / "Main.pas.tmp"));
  EXPECT_EQ(ReadFile(project.folder / "texts/Form.txt"), ButtonForm("T"));
}

// A result that would be one file with another fails its own form, and with -k the others go on;
// two forms in folders that differ in letter case are two forms on Linux.
TEST(Batch, ResultsThatWouldBeOneFileFailTheirFormsAlone) {
  Project project;
  const std::string main = (project.src / "Main.dfm").string();
  const std::string other = project.folder.Write("other/Main.dfm", ButtonForm("Other"));
  const std::string text = project.folder.Write("texts/Form.txt", ButtonForm("T"));
  const std::string upper = project.folder.Write("Forms/x.dfm", ButtonForm("Upper"));
  const std::string lower = project.folder.Write("forms/x.dfm", ButtonForm("Lower"));
  const std::string out = project.folder / "out";
  struct Case {
    std::vector<std::string> args;
    // Empty when both forms are to succeed; the run must then end with code 0, and no failure
    // message is looked for.
    std::string failed;  // the form that fails, or none
    std::string message;
    std::string written;  // a result written, and what it holds
    std::string holds;
  };
  // Where two forms claim one result, the form given first keeps it and the later one fails:
  // src/Main.dfm writes out/Main.pas, and other/Main.dfm is turned away. In the third case the
  // file Form.txt would be its own result, so it fails although it comes first.
  const Case cases[] = {
      {{"convert", main, other, "-d", out}, other, main + " and " + other + " would both write " + out + "/Main.pas",
       out + "/Main.pas", "CreateForm_Main"},
      {{"convert", main, main}, main, main + " is given twice",
       (project.src / "Main_rt.pas").string(), "CreateForm_Main"},
      {{"text", text, main}, text, "the output of " + text + " would replace the file itself",
       (project.src / "Main.txt").string(), "object Main"},
      {{"convert", upper, lower}, "", "", project.folder / "forms/x_rt.pas", "CreateForm_Lower"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    auto args = c.args;
    // With -k the run goes past the failure, so the other form's result can be checked in the same
    // run.
    args.push_back("-k");
    Cli run(args);
    EXPECT_EQ(run.code, c.failed.empty() ? 0 : 1) << run.err.str();
    if (!c.failed.empty()) {
      EXPECT_THAT(run.err.str(), HasSubstr("failed " + c.failed + ": " + c.message + "\n"));
    }
    // The content shows which form wrote the result, which the file's existence alone would not.
    EXPECT_THAT(ReadFile(c.written), HasSubstr(c.holds));
  }
  // The form whose output would have been itself must still hold its old content.
  EXPECT_EQ(ReadFile(text), ButtonForm("T"));
  // The other half of the last case: both x_rt.pas files exist, each with its own form's
  // procedure.
  EXPECT_THAT(ReadFile(project.folder / "Forms/x_rt.pas"), HasSubstr("CreateForm_Upper"));
}

TEST(Batch, AListFileNamesFurtherInputs) {
  Project project;
  // The list holds an empty line, blanks around a path and a CR LF ending; none of these may
  // become part of a name or count as an input.
  const std::string list =
      project.folder.Write("forms.lst", (project.src / "Main.dfm").string() + "\n\n  " +
                                            (project.src / "sub/About.DFM").string() + "  \r\n");
  Cli run({"convert", "@" + list, "-d", project.folder / "out", "-q"});
  ASSERT_EQ(run.code, 0) << run.err.str();
  std::vector<std::string> names;
  for (const auto& [name, content] : Tree(project.folder / "out")) names.push_back(name);
  // About.pas lies directly in out, not in out/sub: a form that is named keeps no folder of its
  // own, where a walk repeats the folders below its root.
  EXPECT_THAT(names, ElementsAre("About.pas", "Main.pas"));

  Cli missing({"convert", "@" + (project.folder / "none.lst")});
  // A list that cannot be found is a fault of the command line, hence 2 and not the 1 of a failed
  // form.
  EXPECT_EQ(missing.code, 2);
}

TEST(Batch, PlainProgressLinesWhenNotOnATerminal) {
  Project project;
  Cli run({"convert", (project.src / "Main.dfm").string(), "-d", project.folder / "out"});
  // The whole stream is compared, so any further line or terminal control character would fail the
  // test. For a single form the count says "1 file".
  EXPECT_EQ(run.err.str(), "converted " + (project.src / "Main.dfm").string() + " -> " +
                               (project.folder / "out") + "/Main.pas\n1 file: 1 converted, 0 failed, 0 skipped\n");
}

TEST(Batch, OutputPathsAreNormalFolderByFolder) {
  Project project;
  // Leads to src by way of sub. Results must still be placed relative to src, with no ".." left in
  // their paths.
  const std::string walked = (project.src / "sub" / "..").string();
  // The folder x is never made, so x/.. has to be resolved from the text of the path and not by
  // asking the disk.
  const std::string out = project.folder / "x/../out";
  std::vector<std::string> outputs;
  // The forms are only planned, so neither loop writes a result.
  for (const auto& item : cli::PlanBatch(cli::ParseCommandLine({"convert", "-r", walked, "-d", out})))
    outputs.push_back(item.output);
  const std::string normalOut = project.folder / "out";
  EXPECT_THAT(outputs, ElementsAre(normalOut + "/Main.pas", normalOut + "/sub/About.pas", normalOut + "/sub/deep/Dialog.pas"));
  outputs.clear();
  for (const auto& item : cli::PlanBatch(cli::ParseCommandLine({"convert", "-r", walked}))) outputs.push_back(item.output);
  const std::string src = project.src.string();
  // Beside its form a result never takes the name of the form's own unit.
  EXPECT_THAT(outputs, ElementsAre(src + "/Main_rt.pas", src + "/sub/About_rt.pas", src + "/sub/deep/Dialog_rt.pas"));
}

TEST(Batch, AFoldersFormsComeNameByName) {
  TempFolder folder;
  // By whole paths as text, "x-y.dfm" and "x.dfm" would come before "x/F.dfm".
  for (const char* name : {"x.dfm", "x/F.dfm", "x-y.dfm", "x y/G.dfm"}) folder.Write(name, ButtonForm("F"));
  std::vector<std::string> inputs;
  for (const auto& item : cli::PlanBatch(cli::ParseCommandLine({"convert", "-r", folder.path().string()})))
    inputs.push_back(fs::path(item.input).lexically_relative(folder.path()).string());
  // Names are compared one path component at a time. The component "x" is the start of all the
  // others and comes first; then blank, hyphen and dot follow in byte order (0x20, 0x2D, 0x2E). In
  // whole paths the slash (0x2F) would sort after all three and put x/F.dfm last.
  EXPECT_THAT(inputs, ElementsAre("x/F.dfm", "x y/G.dfm", "x-y.dfm", "x.dfm"));
}

}  // namespace
}  // namespace quarlin::testing
