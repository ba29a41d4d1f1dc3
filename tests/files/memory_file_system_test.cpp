// The file system held in memory answers as the disk does, and fails where it is told to.
#include "files/memory_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using Step = MemoryFileSystem::Step;

// What a call gives, or the message of what it raises.
std::string Outcome(const std::function<std::string()>& call) {
  try {
    // A value gets the prefix "gives ", so a call that returns a text can be told from one that
    // raises the same text.
    return "gives " + call();
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The inode is left out, since the two sides number their files independently. The size is told
// for regular files only, so that a folder's size never decides a comparison.
std::string Describe(const FileStatus& status) {
  // Indexed by the number behind FileKind, so these names must stand in the order of its
  // enumerators, and a new kind needs a name here as well.
  static const char* const kinds[] = {"missing", "regular", "folder", "special", "broken"};
  const std::string size = status.kind == FileKind::Regular ? " size " + std::to_string(status.size) : "";
  return kinds[static_cast<int>(status.kind)] + size + " error " + std::to_string(status.error);
}

// The same files on the disk and in memory, under the same path, must look the same through
// the interface: the tests in memory stand for the program on the disk.
TEST(MemoryFileSystem, AnswersAsTheDiskDoes) {
  TempFolder folder;
  const std::string root = folder.path().string();
  MemoryFileSystem memory;
  memory.AddFolder(root);
  const auto both = [&](const std::string& name, const std::string& content) {
    memory.AddFile(root + "/" + name, content);
    folder.Write(name, content);
  };
  both("a.pas", "abc");
  both("Sub/Inner.PAS", "inner");
  both("ro.pas", "old");
  ::chmod((folder / "ro.pas").c_str(), 0444);
  memory.AddFile(root + "/ro.pas", "old", true);
  // Targets are relative to the folder that holds the link: Sub/up leads from Sub to a.pas in the
  // root. loop1 and loop2 name each other, so following either never reaches a file.
  for (const auto& [link, target] : {std::pair{"link-to-a", "a.pas"}, {"dangling", "missing"}, {"loop1", "loop2"},
                                     {"loop2", "loop1"}, {"Sub/up", "../a.pas"}}) {
    memory.AddLink(root + "/" + link, target);
    std::filesystem::create_symlink(target, folder / link);
  }
  memory.AddSpecial(root + "/fifo");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  FileSystem& disk = Disk();

  for (const std::string name : {"a.pas", "Sub", "Sub/Inner.PAS", "link-to-a", "Sub/up", "dangling", "loop1", "fifo",
                                 "missing", "no/such/file", "a.pas/x", "ro.pas"}) {
    SCOPED_TRACE(name);
    const std::string path = root + "/" + name;
    EXPECT_EQ(Describe(memory.Status(path)), Describe(disk.Status(path)));
    // A FIFO the run found is refused at once, never waited on.
    EXPECT_EQ(Outcome([&] { return memory.ReadFile(path); }), Outcome([&] { return disk.ReadFile(path); }));
    EXPECT_EQ(Outcome([&] { return memory.ReadFile(path, 2); }), Outcome([&] { return disk.ReadFile(path, 2); }));
    EXPECT_EQ(Outcome([&] { return memory.ReadHead(path, 2); }), Outcome([&] { return disk.ReadHead(path, 2); }));
    // Only the making of the new version: nothing is committed.
    EXPECT_EQ(Outcome([&] { return memory.Replace(path) ? "a new version" : ""; }),
              Outcome([&] { return disk.Replace(path) ? "a new version" : ""; }));
  }
  // The link must show the inode of the file it leads to; the next line rules out that this holds
  // merely because every file has the same number.
  EXPECT_EQ(memory.Status(root + "/a.pas").inode, memory.Status(root + "/link-to-a").inode);
  EXPECT_NE(memory.Status(root + "/a.pas").inode, memory.Status(root + "/ro.pas").inode);

  const auto listed = [&](const FileSystem& files, const std::string& path) {
    std::vector<std::string> names;
    for (const FolderEntry& entry : files.ListFolder(path))
      names.push_back(entry.name + (entry.folder ? "/" : "") + (entry.link ? "@" : ""));
    // A disk gives its folder entries in no set order, so both lists are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(listed(memory, root), listed(disk, root));
  EXPECT_EQ(listed(memory, root + "/Sub/"), listed(disk, root + "/Sub/"));
  for (const std::string name : {"missing", "a.pas"}) {
    EXPECT_EQ(Outcome([&] { return listed(memory, root + "/" + name).front(); }),
              Outcome([&] { return listed(disk, root + "/" + name).front(); }));
  }

  // The search for a name in another letter case takes files only, links followed.
  for (const std::string name : {"A.PAS", "a.pas", "sub/inner.pas", "Sub/inner.pas", "SUB", "LINK-TO-A", "Dangling",
                                 "FIFO", "nothing"}) {
    SCOPED_TRACE(name);
    const std::string path = root + "/" + name;
    EXPECT_EQ(FindFileIgnoringCase(path, memory), FindFileIgnoringCase(path, disk));
  }
}

TEST(MemoryFileSystem, TheSearchInAnyLetterCaseTakesTheFirstNameAndWorksInTheCurrentFolder) {
  MemoryFileSystem files;
  files.AddFile("/p/main.PAS", "");
  files.AddFile("/p/Main.pas", "");
  files.AddFile("/p/MAIN.pas", "");
  // No file is called main.pas exactly, so the first in byte order is taken: capitals sort before
  // small letters, which puts MAIN.pas before Main.pas and main.PAS, though it was added last.
  EXPECT_EQ(FindFileIgnoringCase("/p/main.pas", files), "/p/MAIN.pas");
  EXPECT_EQ(FindFileIgnoringCase("/p/Main.pas", files), "/p/Main.pas");  // the name itself first
  files.AddFile("Unit1.PAS", "");
  EXPECT_EQ(FindFileIgnoringCase("unit1.pas", files), "Unit1.PAS");
  // With the folder itself unreadable the search answers that it found nothing and does not raise.
  files.Fail("/p/", Step::Open);
  EXPECT_EQ(FindFileIgnoringCase("/p/main.pas", files), std::nullopt);
}

TEST(MemoryFileSystem, ANewVersionIsSeenOnlyOnceCommittedAndAFailureLeavesTheOldContent) {
  struct Case {
    const char* what;
    Step step;
    // In the Write row this is 4, the length of "new ": the first write fits and "content" runs
    // out of room.
    std::size_t after;
    std::string error;
  } cases[] = {
      {"cannot be made", Step::Create, 0, "Cannot create file /f/A.pas: No space left on device"},
      {"the disk fills part-way", Step::Write, 4, "Stream write error in /f/A.pas: No space left on device"},
      {"the rename fails", Step::Commit, 0, "Cannot create file /f/A.pas: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.AddFile("/f/A.pas", "old");
    files.Fail("/f/A.pas", c.step, "No space left on device", c.after);
    const std::string outcome = Outcome([&] {
      // Held inside the lambda, so an unfinished version is destroyed when an exception leaves it,
      // before the content and the paths are checked.
      auto file = files.Replace("/f/A.pas");
      file->Write("new ");
      file->Write("content");
      file->Finish();
      // Finish alone must not show the new version; the row whose Commit fails gets as far as this
      // check.
      EXPECT_EQ(files.Content("/f/A.pas"), "old");
      file->Commit();
      return std::string("committed");
    });
    EXPECT_EQ(outcome, c.error);
    EXPECT_EQ(files.Content("/f/A.pas"), "old");
    // A file left behind by the failed attempt would show up here as a third path.
    EXPECT_THAT(files.Paths(), ElementsAre("/f", "/f/A.pas"));

    // The same path can be replaced again, so the failed attempt has left nothing that blocks the
    // next one. Commit is enough here without a Finish before it.
    files.Heal();
    auto file = files.Replace("/f/A.pas");
    file->Write("new");
    file->Commit();
    EXPECT_EQ(files.Content("/f/A.pas"), "new");
  }
}

TEST(MemoryFileSystem, ReplacingThroughALinkReplacesTheFileItNames) {
  MemoryFileSystem files;
  files.AddFile("/real/A.pas", "old");
  files.AddLink("/work/A.pas", "../real/A.pas");
  auto file = files.Replace("/work/A.pas");
  file->Write("new");
  file->Commit();
  EXPECT_EQ(files.Content("/real/A.pas"), "new");
  EXPECT_EQ(files.Status("/work/A.pas").inode, files.Status("/real/A.pas").inode);
  // Still a link after the commit: the new version went to /real/A.pas and did not take the place
  // of the link in /work.
  EXPECT_THAT(files.ListFolder("/work"), ElementsAre(::testing::Field(&FolderEntry::link, true)));
}

TEST(MemoryFileSystem, TemporaryTextsFailWhenTold) {
  MemoryFileSystem files;
  // Made before the failure is set, so it goes on working. The text made afterwards fails, and
  // says so through its result and `why`, not by raising.
  const auto working = files.MakeTemporaryText();
  files.FailTemporaryTexts("no room");
  const auto failing = files.MakeTemporaryText();
  std::string why;
  EXPECT_TRUE(working->Replace("text", &why));
  EXPECT_EQ(working->Read(), "text");
  EXPECT_FALSE(failing->Replace("text", &why));
  EXPECT_EQ(why, "no room");
}

}  // namespace
}  // namespace quarlin::testing
