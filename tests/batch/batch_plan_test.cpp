// Planning a batch on a file system held in memory: what a walk takes, leaves out and fails.
#include "batch/batch_plan.h"

#include <sys/stat.h>


#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/form_work.h"
#include "files/memory_file_system.h"
#include "scripted_prompts.h"
#include "support/errors.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kRoot[] = "/quarlin-memory/src";
constexpr char kForm[] = "object F: TF\r\nend\r\n";

MemoryFileSystem Project() {
  MemoryFileSystem files;
  const std::string root = kRoot;
  files.AddFile(root + "/Main.dfm", kForm);
  files.AddFile(root + "/Main.pas", "unit Main;");
  files.AddFile(root + "/b/Second.LFM", kForm);
  files.AddSpecial(root + "/b/pipe.dfm");                       // left out: it would never end
  files.AddLink(root + "/b/Linked.dfm", root + "/Main.dfm");    // a link to a form file
  files.AddLink(root + "/b/Loop.dfm", root + "/b/Loop.dfm");    // a link that leads nowhere
  files.AddFile(root + "/c/deep/Third.dfm", kForm);
  files.AddLink(root + "/b/shared", root + "/c");               // links to folders are not followed
  files.AddFile(root + "/b/locked/Hidden.dfm", kForm);
  files.Fail(root + "/b/locked", MemoryFileSystem::Step::Open, "Permission denied");
  return files;
}

TEST(BatchPlan, AWalkTakesFormFilesAndFailsWhatItCannotReadEachOnItsOwn) {
  MemoryFileSystem files = Project();
  std::vector<std::string> notes;
  const auto items =
      cli::PlanBatch(cli::ParseCommandLine({"convert", "-r", kRoot, "-d", "/quarlin-memory/out"}), files, &notes);
  EXPECT_THAT(notes, ElementsAre(std::string(kRoot) + "/b/shared is a link to a folder, which -r does not follow (name "
                                                      "the folder to convert its forms)"));
  std::vector<std::string> seen;
  for (const auto& item : items) seen.push_back(item.input + " -> " + (item.error.empty() ? item.output : item.error));
  const std::string root = kRoot;
  EXPECT_THAT(seen, ElementsAre(root + "/Main.dfm -> /quarlin-memory/out/Main.pas",
                                root + "/b/Linked.dfm -> /quarlin-memory/out/b/Linked.pas",
                                root + "/b/Loop.dfm -> Too many levels of symbolic links",
                                root + "/b/Second.LFM -> /quarlin-memory/out/b/Second.pas",
                                root + "/b/locked -> cannot read the folder: Permission denied",
                                root + "/c/deep/Third.dfm -> /quarlin-memory/out/c/deep/Third.pas"));
}

TEST(BatchPlan, WhatTheFileSystemTellsDecidesBetweenABatchAndOneForm) {
  MemoryFileSystem files = Project();
  const std::string root = kRoot;
  EXPECT_TRUE(cli::IsBatch(cli::ParseCommandLine({"convert", root}), files));
  EXPECT_FALSE(cli::IsBatch(cli::ParseCommandLine({"convert", root + "/Main.dfm"}), files));
  const cli::Plan one = cli::PlanRun(cli::ParseCommandLine({"convert", root + "/Main.dfm"}), files);
  EXPECT_EQ(one.place, cli::OutputPlace::Named);
  ASSERT_EQ(one.items.size(), 1u);
  EXPECT_EQ(one.items.front().output, "-");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  files.AddFolder("/quarlin-memory/closed");
  files.Fail("/quarlin-memory/closed", MemoryFileSystem::Step::Open, "Permission denied");
  const Case refused[] = {
      {{"convert", "-r", "/quarlin-memory/closed"}, "cannot walk '/quarlin-memory/closed': Permission denied"},
      {{"convert", "-r", root + "/b/Loop.dfm"}, "no such file or folder: " + root + "/b/Loop.dfm"},
      {{"convert", "-r", root + "/None.dfm"}, "no such file or folder"},
      {{"convert", root}, "is a folder; -r converts"},
  };
  for (const auto& c : refused) {
    try {
      cli::PlanRun(cli::ParseCommandLine(c.args), files);
      ADD_FAILURE() << c.message;
    } catch (const cli::UsageError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

// On the disk too: reading a FIFO would wait for a writer that never comes.
TEST(BatchPlan, AWalkOnTheDiskLeavesOutWhatIsNoFile) {
  TempFolder folder;
  folder.Write("Form.dfm", "object F: TF\r\nend\r\n");
  ASSERT_EQ(::mkfifo((folder / "Pipe.dfm").c_str(), 0600), 0);
  const auto items = cli::PlanBatch(cli::ParseCommandLine({"convert", "-r", folder.path().string()}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front().input, folder / "Form.dfm");
}

// A form file the walk found that is given another kind of file before it is read (a FIFO that
// would never end) fails its form at once; one the user named is read as it comes.
TEST(BatchPlan, AFormFileTheWalkFoundIsReadOnlyAsARegularFile) {
  MemoryFileSystem files = Project();
  const cli::CommandLine command = cli::ParseCommandLine({"convert", "-r", kRoot, "-d", "/quarlin-memory/out"});
  const auto items = cli::PlanBatch(command, files);
  ASSERT_EQ(items.front().input, std::string(kRoot) + "/Main.dfm");
  EXPECT_TRUE(items.front().walked);
  files.AddSpecial(items.front().input, kForm);
  std::ostringstream warnings;
  ScriptedPrompts prompts;
  const cli::FormWork work{command, files, cli::OutputPlace::Chosen, nullptr, command.settings};
  const cli::Outcome walked = cli::WorkOnForm(items.front(), work, prompts, warnings);
  EXPECT_EQ(walked.record.status, cli::FormStatus::Failed);
  EXPECT_EQ(walked.record.message, "Cannot open file " + items.front().input + ": it is not a regular file");
  cli::BatchItem named = items.front();
  named.walked = false;
  files.MakeFolders("/quarlin-memory/out");  // as the batch makes them before any form
  const cli::Outcome read = cli::WorkOnForm(named, work, prompts, warnings);
  EXPECT_EQ(read.record.status, cli::FormStatus::Converted) << read.record.message;
}

}  // namespace
}  // namespace quarlin::testing
