// Planning a batch on a file system held in memory: what a walk takes, leaves out and fails.
#include "cli/batch_plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Folders and the kinds of what is in them, by path; nothing on it can be read or written.
class MemoryFolders final : public FileSystem {
 public:
  // A default Node is a plain regular file, which is why form files are added with {}. For a link,
  // kind is that of its target, so {Regular, true} is a link to a file.
  struct Node {
    FileKind kind = FileKind::Regular;  // what the path leads to
    bool link = false;
    int error = 0;         // Broken: why; a Folder: why it cannot be listed
  };
  // Parents are not made along with a path: a folder that is to be listed needs a node of its own.
  void Add(const std::string& path, Node node) { nodes_[path] = node; }

  // A path never added gets a default FileStatus. The error is handed on for Broken alone, so a
  // folder that cannot be listed still looks like an ordinary folder here and fails only in
  // ListFolder.
  FileStatus Status(const std::string& path) const override {
    const auto it = nodes_.find(path);
    if (it == nodes_.end()) return {};
    FileStatus status;
    status.kind = it->second.kind;
    if (status.kind == FileKind::Broken) status.error = it->second.error;
    return status;
  }
  std::vector<FolderEntry> ListFolder(const std::string& path) const override {
    const Node& folder = nodes_.at(path);
    if (folder.error != 0) throw EFOpenError(path, SystemErrorText(folder.error));
    std::vector<FolderEntry> entries;
    // Backwards, since a listing comes in no given order.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
      const std::string& name = it->first;
      // Keeps direct children only: the name must go on past path + "/" and hold no further slash.
      // Listing /quarlin-memory/src (19 characters) keeps src/Main.dfm but drops src/b/Second.LFM,
      // for the slash found from position 20 on.
      if (name.size() <= path.size() + 1 || name.compare(0, path.size() + 1, path + "/") != 0 ||
          name.find('/', path.size() + 1) != std::string::npos)
        continue;
      const Node& node = it->second;
      // A link is reported as a link and nothing else; what it leads to has to be asked of Status,
      // as for b/shared and b/Linked.dfm.
      const bool special = !node.link && node.kind == FileKind::Special;
      entries.push_back({name.substr(path.size() + 1), !node.link && node.kind == FileKind::Folder, node.link, special});
    }
    return entries;
  }
  // Reading and writing throw, so that a plan needing more than statuses and listings does not
  // quietly get empty content.
  std::string ReadFile(const std::string&, std::size_t) const override { throw std::logic_error("read"); }
  std::string ReadHead(const std::string&, std::size_t) const override { throw std::logic_error("read"); }
  std::unique_ptr<OutputFile> Replace(const std::string&, bool) override { throw std::logic_error("write"); }
  std::unique_ptr<TemporaryText> MakeTemporaryText() override { throw std::logic_error("write"); }

 private:
  std::map<std::string, Node> nodes_;
};

constexpr char kRoot[] = "/quarlin-memory/src";

MemoryFolders Project() {
  MemoryFolders files;
  files.Add("/quarlin-memory", {FileKind::Folder});
  files.Add(kRoot, {FileKind::Folder});
  const std::string root = kRoot;
  files.Add(root + "/Main.dfm", {});
  files.Add(root + "/Main.pas", {});
  files.Add(root + "/b", {FileKind::Folder});
  files.Add(root + "/b/Second.LFM", {});
  files.Add(root + "/b/pipe.dfm", {FileKind::Special});              // left out: it would never end
  files.Add(root + "/b/Linked.dfm", {FileKind::Regular, true});      // a link to a form file
  files.Add(root + "/b/Loop.dfm", {FileKind::Broken, true, ELOOP});  // a link that leads nowhere
  files.Add(root + "/b/shared", {FileKind::Folder, true});           // links to folders are not followed
  files.Add(root + "/b/locked", {FileKind::Folder, false, EACCES});
  // Must turn up in no plan, since listing its folder throws.
  files.Add(root + "/b/locked/Hidden.dfm", {});
  files.Add(root + "/c/deep", {FileKind::Folder});
  files.Add(root + "/c", {FileKind::Folder});
  files.Add(root + "/c/deep/Third.dfm", {});
  return files;
}

TEST(BatchPlan, AWalkTakesFormFilesAndFailsWhatItCannotReadEachOnItsOwn) {
  MemoryFolders files = Project();
  const auto items = cli::PlanBatch(cli::ParseCommandLine({"convert", "-r", kRoot, "-d", "/quarlin-memory/out"}), files);
  std::vector<std::string> seen;
  for (const auto& item : items) seen.push_back(item.input + " -> " + (item.error.empty() ? item.output : item.error));
  const std::string root = kRoot;
  // Names compare by byte value, so Second.LFM comes before locked, although ListFolder hands the
  // entries over in reverse. Main.pas, pipe.dfm and shared leave no item, and Linked.dfm gives a
  // result under its own name, not its target's.
  EXPECT_THAT(seen, ElementsAre(root + "/Main.dfm -> /quarlin-memory/out/Main.pas",
                                root + "/b/Linked.dfm -> /quarlin-memory/out/b/Linked.pas",
                                root + "/b/Loop.dfm -> Too many levels of symbolic links",
                                root + "/b/Second.LFM -> /quarlin-memory/out/b/Second.pas",
                                root + "/b/locked -> cannot read the folder: Permission denied",
                                root + "/c/deep/Third.dfm -> /quarlin-memory/out/c/deep/Third.pas"));
}

TEST(BatchPlan, WhatTheFileSystemTellsDecidesBetweenABatchAndOneForm) {
  MemoryFolders files = Project();
  const std::string root = kRoot;
  // A folder without -r still counts as a batch; it is PlanRun that refuses it, in the last case
  // below.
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
  // As the root of a walk, a folder that cannot be listed refuses the whole run, where b/locked
  // inside the walk was one failed item. b/Loop.dfm differs in the same way once it is named on
  // the command line.
  files.Add("/quarlin-memory/closed", {FileKind::Folder, false, EACCES});
  const Case refused[] = {
      {{"convert", "-r", "/quarlin-memory/closed"}, "cannot walk '/quarlin-memory/closed': Permission denied"},
      {{"convert", "-r", root + "/b/Loop.dfm"}, "no such file or folder: " + root + "/b/Loop.dfm"},
      {{"convert", "-r", root + "/None.dfm"}, "no such file or folder"},
      {{"convert", root}, "is a folder; -r converts"},
  };
  for (const auto& c : refused) {
    try {
      cli::PlanRun(cli::ParseCommandLine(c.args), files);
      // Reached only if PlanRun accepts the command line; the failure is not fatal, so the
      // remaining cases still run.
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
  // Without the pipe there would be nothing to leave out, and the test would pass without showing
  // anything.
  ASSERT_EQ(::mkfifo((folder / "Pipe.dfm").c_str(), 0600), 0);
  const auto items = cli::PlanBatch(cli::ParseCommandLine({"convert", "-r", folder.path().string()}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front().input, folder / "Form.dfm");
}

}  // namespace
}  // namespace quarlin::testing
