// Loading a form file into the left pane through "tmpdfm.asc".
#include "forms/form_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "forms/code_pages.h"
#include "forms/file_access.h"
#include "form_test_support.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAreArray;

// Ends every line with CR LF, the last one too, which is how the temporary file is expected to
// hold them.
std::string Joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

void WriteFile(const std::string& path, const std::string& content) {
  // Binary mode keeps the line ends as the test gives them. The stream is a temporary object, so
  // the file is flushed and closed before the function returns, and the loader can read it at
  // once.
  std::ofstream(path, std::ios::binary) << content;
}

// Gives each test a new folder with a program folder in it, and points the cache folder there as
// well, so that the loader's fallback does not touch the user's own cache.
class LoadDFMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be an array that can be changed,
    // not a pointer to a literal.
    char pattern[] = "/tmp/quarlin-load-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The slash at the end is needed, because file names are appended to the program folder as
    // they are.
    programDir_ = root_ + "/program/";
    // Only named, not created: the loader has to make this folder itself when it falls back to it.
    cacheHome_ = root_ + "/cache";
    std::filesystem::create_directory(programDir_);
    ::setenv("XDG_CACHE_HOME", cacheHome_.c_str(), 1);
  }
  void TearDown() override {
    // Files cannot be removed from a folder that its owner may not write to, so the rights come
    // back before the deletion.
    std::filesystem::permissions(programDir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(root_);
  }

  // A form file in the test's folder.
  std::string Form(const std::string& name, const std::string& content) {
    const std::string path = root_ + "/" + name;
    WriteFile(path, content);
    return path;
  }
  std::string Temporary() const { return programDir_ + "tmpdfm.asc"; }
  std::string CacheTemporary() const { return cacheHome_ + "/quarlin/tmpdfm.asc"; }

  std::string root_, programDir_, cacheHome_;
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

// The binary form of kFormText. Its caption of 300 characters comes out as two strings, 255 and 45
// long, joined by "+".
std::string BinaryForm() {
  FormBuilder f;
  f.Object("TForm1", "Form1").Str("Caption", std::string(300, 'c')).Object("TButton", "Button1").Int("Left", 8).End().End();
  return f.FormFile();
}

TEST_F(LoadDFMTest, EveryKindOfFormFileLoadsItsLinesThroughTheTemporaryFile) {
  const std::string binary = BinaryForm();
  // The same form three times: as a complete form file, as the bare stream from its "TPF0"
  // signature on, and as text with LF line ends and the caption in one piece. All three must give
  // the same lines.
  const std::string files[] = {
      Form("binary.dfm", binary),
      Form("stream.dfm", binary.substr(binary.find("TPF0"))),
      Form("text.dfm", "object Form1: TForm1\n  Caption = '" + std::string(300, 'c') +
                           "'\n  object Button1: TButton\n    Left = 8\n  end\nend\n"),
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    LineList lines;
    // These lines must be gone after the load, as a successful load replaces the pane's content
    // and does not append to it.
    lines.Assign({"earlier", "lines"});
    ASSERT_TRUE(LoadDFM(file, lines, programDir_));
    EXPECT_THAT(lines.ToVector(), ElementsAreArray(kFormText));
    EXPECT_EQ(ReadWholeFile(Temporary()), Joined(kFormText));
  }
  // The cache folder is a fallback only and stays unused while the program folder can take the
  // file.
  EXPECT_FALSE(FileExists(CacheTemporary()));
}

TEST_F(LoadDFMTest, ASecondLoadReplacesTheFirst) {
  LineList lines;
  ASSERT_TRUE(LoadDFM(Form("a.dfm", BinaryForm()), lines, programDir_));
  // The second form is much shorter than the first, so anything left of the longer text would show
  // in the pane or in the file.
  ASSERT_TRUE(LoadDFM(Form("b.dfm", "object Other: TOther\r\nend\r\n"), lines, programDir_));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"object Other: TOther", "end"}));
  EXPECT_EQ(ReadWholeFile(Temporary()), "object Other: TOther\r\nend\r\n");
}

TEST_F(LoadDFMTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  const std::string victim = Form("victim.txt", "keep");
  // If the loader wrote through this link, the form's text would end up in victim.txt. The load
  // must still succeed, with a regular file in the link's place.
  ASSERT_EQ(::symlink(victim.c_str(), Temporary().c_str()), 0);
  LineList lines;
  EXPECT_TRUE(LoadDFM(Form("A.dfm", "object A: TA\r\nend\r\n"), lines, programDir_));
  EXPECT_EQ(ReadWholeFile(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(Temporary()));
  EXPECT_EQ(ReadWholeFile(Temporary()), "object A: TA\r\nend\r\n");
}

TEST_F(LoadDFMTest, AFailureIsAPlainFalseAndLeavesThePaneAsItWas) {
  const std::string binary = BinaryForm();
  struct Case {
    const char* name;
    std::string file;
    std::string temporary;  // what the conversion wrote before it failed
  } cases[] = {
      {"not a form file", Form("unit1.pas", "unit Unit1;\r\n"), ""},
      {"cut short", Form("short.dfm", binary.substr(0, binary.size() - 5)), Joined({kFormText[0], kFormText[1], kFormText[2]})},
      {"a damaged text form", Form("damaged.dfm", "object F: TF\r\n  Left = 1\r\n  Panels = <\r\n    itm\r\nend\r\n"),
       "object F: TF\r\n  Left = 1\r\n"},
      {"missing", root_ + "/missing.dfm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineList lines;
    lines.Assign({"object Kept: TKept", "end"});
    EXPECT_FALSE(LoadDFM(c.file, lines, programDir_));
    // The pane is filled only after the whole conversion succeeds, so the partial text in the
    // temporary file does not reach it.
    EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"object Kept: TKept", "end"}));
    // The cases share one temporary file, so this also shows that each load clears what the one
    // before it wrote, even when the form file is missing.
    EXPECT_EQ(ReadWholeFile(Temporary()), c.temporary);
  }
}

TEST_F(LoadDFMTest, AReadOnlyTemporaryFileIsLeftAloneAndTheCacheFolderServes) {
  // The program folder itself can be written to, so the file could be replaced; its being
  // read-only is enough to send the loader elsewhere.
  WriteFile(Temporary(), "somebody's");
  ::chmod(Temporary().c_str(), 0444);
  LineList lines;
  ASSERT_TRUE(LoadDFM(Form("a.dfm", BinaryForm()), lines, programDir_));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(kFormText));
  EXPECT_EQ(ReadWholeFile(Temporary()), "somebody's");
  EXPECT_EQ(ReadWholeFile(CacheTemporary()), Joined(kFormText));
}

TEST_F(LoadDFMTest, AProgramFolderWhereNoFileCanBeMadeSendsItToTheCacheFolder) {
  WriteFile(root_ + "/plain-file", "");
  // One path uses a plain file as a folder, the other does not exist, and the loader must not need
  // the program folder to be there.
  for (const std::string& folder : {root_ + "/plain-file/", root_ + "/no/such/folder/"}) {
    SCOPED_TRACE(folder);
    // Otherwise the second round could pass on the file that the first one left.
    std::filesystem::remove_all(cacheHome_);
    LineList lines;
    ASSERT_TRUE(LoadDFM(Form("a.dfm", BinaryForm()), lines, folder));
    EXPECT_THAT(lines.ToVector(), ElementsAreArray(kFormText));
    EXPECT_EQ(ReadWholeFile(CacheTemporary()), Joined(kFormText));
  }
  // Without XDG_CACHE_HOME the cache folder is under the home folder.
  ::unsetenv("XDG_CACHE_HOME");
  ::setenv("HOME", root_.c_str(), 1);
  EXPECT_EQ(FallbackTemporaryDir(), root_ + "/.cache/quarlin/");
  LineList lines;
  ASSERT_TRUE(LoadDFM(Form("a.dfm", BinaryForm()), lines, root_ + "/plain-file/"));
  EXPECT_EQ(ReadWholeFile(root_ + "/.cache/quarlin/tmpdfm.asc"), Joined(kFormText));
}

TEST_F(LoadDFMTest, WithNoPlaceForTheTemporaryFileEveryLoadFails) {
  WriteFile(root_ + "/plain-file", "");
  ::setenv("XDG_CACHE_HOME", (root_ + "/plain-file").c_str(), 1);
  LineList lines;
  lines.Assign({"kept"});
  EXPECT_FALSE(LoadDFM(Form("a.dfm", BinaryForm()), lines, root_ + "/plain-file/"));
  EXPECT_THAT(lines.ToVector(), ElementsAreArray(Lines{"kept"}));
}

TEST_F(LoadDFMTest, TheCodePageOfATextFormIsPassedOn) {
  // A lone E9 byte before the quote is not valid UTF-8, so the load fails without a code page.
  // With windows-1252 it is a letter, and it comes out as the same byte.
  const std::string file = Form("latin.dfm", "object F: TF\r\n  Caption = 'caf\xE9'\r\nend\r\n");
  LineList lines;
  EXPECT_FALSE(LoadDFM(file, lines, programDir_));
  TextFormOptions options;
  options.codePage = FindCodePage("windows-1252");
  ASSERT_TRUE(LoadDFM(file, lines, programDir_, options));
  EXPECT_EQ(lines.Get(1), "  Caption = 'caf\xE9'");
}

}  // namespace
}  // namespace quarlin::testing
