// quarlin preview: the picture of one form as SVG, PNG handed to the desktop app beside the
// program; convert --preview: a batch's pictures beside their results.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "preview/form_svg.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Ends just before the source's name, so each test appends the name and the closing of the XML
// comment, as in "Main.dfm -->".
const std::string kSvgStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kPreviewSvgMark);

TEST(Preview, DrawsOneFormAsSvgToStandardOutputOrAFile) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  Cli toStdout({"preview", form});
  EXPECT_EQ(toStdout.code, 0) << toStdout.err.str();
  // The mark names the file without its folder, though the command was given the full path.
  EXPECT_THAT(toStdout.out.str(), StartsWith(kSvgStart + "Main.dfm -->\n<svg "));
  EXPECT_THAT(toStdout.out.str(), HasSubstr("data-name=\"B\""));

  Cli toFile({"preview", form, "-o", folder / "main.svg"});
  EXPECT_EQ(toFile.code, 0) << toFile.err.str();
  EXPECT_EQ(ReadFile(folder / "main.svg"), toStdout.out.str());

  // The second argument is the text the command reads as its standard input; the mark then says
  // "standard input" in place of a file name.
  Cli fromStdin({"preview", "-"}, ButtonForm("Piped"));
  EXPECT_EQ(fromStdin.code, 0);
  EXPECT_THAT(fromStdin.out.str(), StartsWith(kSvgStart + "standard input -->"));
}

// The picture shows the form's characters in the page it was read in: a corpus form's
// Windows-1252 copyright sign, a Cyrillic form's letters; none is drawn as U+FFFD.
TEST(Preview, DrawsTheFormsCharactersInItsCodePage) {
  const std::string corpus = std::string(QUARLIN_CORPUS) + "/q002_U_Crosswords31.dfm";
  if (fs::exists(corpus)) {
    Cli western({"preview", corpus});
    EXPECT_EQ(western.code, 0) << western.err.str();
    EXPECT_THAT(western.out.str(), HasSubstr("Copyright  \xC2\xA9 2003-2008, Gary Darby"));
    EXPECT_EQ(western.out.str().find("\xEF\xBF\xBD"), std::string::npos);
  }
  TempFolder folder;
  const std::string form = folder.Write(
      "Cyrillic.dfm", "object Form1: TForm1\r\n  Caption = '\xCF\xF0\xE8\xE2\xE5\xF2'\r\n  Font.Charset = RUSSIAN_CHARSET\r\n"
                      "  object Label1: TLabel\r\n    Caption = '\xC4\xE0'\r\n  end\r\nend\r\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"preview", form},
                                               std::vector<std::string>{"preview", form, "--codepage", "1251"}}) {
    Cli cyrillic(args);
    EXPECT_EQ(cyrillic.code, 0) << cyrillic.err.str();
    EXPECT_THAT(cyrillic.out.str(), HasSubstr(">\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82<"));  // Привет
    EXPECT_THAT(cyrillic.out.str(), HasSubstr(">\xD0\x94\xD0\xB0<"));                               // Да
  }
}

TEST(Preview, CommandLinesItCannotCarryOutAreRefused) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  const std::string other = folder.Write("Other.dfm", ButtonForm("Other"));
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"preview", form, "-o", form}, 2, "would replace the file itself"},
      {{"preview", form, other}, 2, "preview draws one form"},
      {{"preview", folder.path().string(), "-r"}, 2, "preview draws one form"},
      {{"preview", form, "--compilable"}, 2, "belongs to convert"},
      {{"convert", form, "--preview"}, 2, "quarlin preview FILE draws one form"},
      {{"preview", folder.Write("bad.dfm", "no form")}, 1, "bad.dfm: offset 0: not a form file"},
  };
  for (const auto& c : cases) {
    Cli run(c.args);
    EXPECT_EQ(run.code, c.code) << c.message;
    EXPECT_THAT(run.err.str(), HasSubstr(c.message));
  }
  EXPECT_EQ(ReadFile(form), ButtonForm("Main"));
}

// The program in a folder of its own, where a test decides whether the app stands beside it.
TEST(Preview, APngIsPaintedByTheDesktopAppBesideTheProgram) {
  TempFolder folder;
  const std::string bin = folder / "bin";
  fs::create_directories(bin);
  fs::copy_file(QUARLIN_EXECUTABLE, bin + "/quarlin");
  const std::string form = folder.Write("Main.dfm", ButtonForm("Main"));
  auto run = [&](const std::string& args) {
    const int status = std::system((bin + "/quarlin " + args + " 2>'" + folder / "err" + "' >/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("preview '" + form + "' -o '" + folder / "out.PNG" + "'"), 1);
  EXPECT_THAT(ReadFile(folder / "err"), HasSubstr("PNG needs the desktop app; write .svg instead"));

  const std::string app = folder.Write("bin/quarlin-app", "#!/bin/sh\nprintf '%s|' \"$@\" >\"" + folder / "started" + "\"\nexit 5\n");
  ::chmod(app.c_str(), 0755);
  EXPECT_EQ(run("preview '" + form + "' -o '" + folder / "out.png" + "'"), 5);  // the app's own exit code
  EXPECT_EQ(ReadFile(folder / "started"), "--preview|" + form + "|-o|" + folder / "out.png" + "|");
  // The code page named goes with it.
  EXPECT_EQ(run("preview '" + form + "' -o '" + folder / "out.png" + "' --codepage cp1251"), 5);
  EXPECT_EQ(ReadFile(folder / "started"), "--preview|" + form + "|-o|" + folder / "out.png" + "|--codepage|cp1251|");
  // An SVG is drawn without it; the same path checks come first.
  EXPECT_EQ(run("preview '" + form + "' -o '" + folder / "out.svg" + "'"), 0);
  EXPECT_EQ(run("preview '" + form + "' -o '" + form + "'"), 2);
  fs::remove(folder / "started");
  EXPECT_EQ(run("preview '" + form + "'"), 0);
  EXPECT_FALSE(fs::exists(folder / "started"));
}

TEST(Preview, ABatchDrawsEachFormBesideItsResultAndReplacesOnlyItsOwnPictures) {
  TempFolder folder;
  const std::string main = folder.Write("src/Main.dfm", ButtonForm("Main"));
  const std::string about = folder.Write("src/sub/About.dfm", ButtonForm("About"));
  Cli beside({"convert", "-r", folder / "src", "--preview", "-q"});
  EXPECT_EQ(beside.code, 0) << beside.err.str();
  EXPECT_THAT(ReadFile(folder / "src/Main.svg"), StartsWith(kSvgStart + "Main.dfm -->"));
  EXPECT_THAT(ReadFile(folder / "src/sub/About.svg"), HasSubstr("data-form=\"About\""));
  EXPECT_TRUE(fs::exists(folder / "src/Main_rt.pas"));

  Cli under({"convert", main, about, "-d", folder / "out", "--preview", "-q"});
  EXPECT_EQ(under.code, 0) << under.err.str();
  EXPECT_TRUE(fs::exists(folder / "out/Main.pas"));
  EXPECT_EQ(ReadFile(folder / "out/Main.svg"), ReadFile(folder / "src/Main.svg"));

  // A picture of the user's at the place is left as it is, and the form is not drawn, but its
  // code is written; ours is replaced.
  folder.Write("src/Main.svg", "<svg>mine</svg>");
  folder.Write("src/Main.dfm", ButtonForm("Changed"));
  Cli again({"convert", main, about, "--preview", "-q"});
  EXPECT_EQ(again.code, 0) << again.err.str();
  EXPECT_EQ(again.err.str(), "quarlin: warning: " + (folder / "src/Main.svg") +
                                 " exists and was not written by quarlin; it is left as it is and the form is not drawn "
                                 "(--force replaces it)\n");
  EXPECT_EQ(ReadFile(folder / "src/Main.svg"), "<svg>mine</svg>");
  EXPECT_THAT(ReadFile(folder / "src/Main_rt.pas"), HasSubstr("CreateForm_Changed"));
  Cli forced({"convert", main, "--preview", "-q", "-f", "-d", folder / "src"});
  EXPECT_EQ(forced.code, 0) << forced.err.str();
  EXPECT_THAT(ReadFile(folder / "src/Main.svg"), HasSubstr("data-form=\"Changed\""));

  // A picture's place that is a file the batch reads fails its form before anything is written.
  const std::string input = folder.Write("z/Form.svg", ButtonForm("Form"));
  Cli clash({"convert", input, folder.Write("z/Other.dfm", ButtonForm("Other")), "-d", folder / "z", "--preview"});
  EXPECT_EQ(clash.code, 1);
  EXPECT_THAT(clash.err.str(), HasSubstr("failed " + input + ": the output of " + input + " would replace the file itself"));
  EXPECT_EQ(ReadFile(input), ButtonForm("Form"));
  EXPECT_FALSE(fs::exists(folder / "z/Other.svg"));
}

}  // namespace
}  // namespace quarlin::testing
