// The core's one entry: a form file and one Settings value in, the code, the form text and what
// the user should hear out.
#include "conversion/convert_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/memory_file_system.h"
#include "readers/code_pages.h"
#include "readers/binary_form_writer.h"
#include "scripted_prompts.h"

namespace quarlin::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A binary form whose caption holds the 8-bit bytes `caption`.
std::string BinaryForm(const std::string& caption) {
  BinaryFormWriter writer;
  writer.BeginObject("TForm1", "Form1", ObjectKind::Plain);
  writer.BeginProperty("Caption");
  writer.StringValue(caption);
  writer.EndProperty();
  writer.EndObject();
  return writer.FormFile();
}

// The page a form was read in goes with its form text, and the compilable code takes its 8-bit
// strings in it.
TEST(ConvertForm, TheFormTextCarriesThePageTheFormWasReadIn) {
  struct Case {
    const char* what;
    std::string form;
    const char* named;  // --codepage; nullptr for automatic
    const char* page;
    const char* fpc;    // Free Pascal's caption
  } cases[] = {
      {"a UTF-8 text form", "object Form1: TForm1\r\n  Caption = 'caf\xC3\xA9'\r\nend\r\n", nullptr, "utf-8",
       "'caf'#$C3#$A9"},
      {"a text form that is not UTF-8", "object Form1: TForm1\r\n  Caption = 'caf\xE9'\r\nend\r\n", nullptr,
       "windows-1252", "'caf'#$C3#$A9"},
      {"a text form in the page named", "object Form1: TForm1\r\n  Caption = 'caf\xE9'\r\nend\r\n", "windows-1251",
       "windows-1251", "'caf'#$D0#$B9"},
      {"a binary form", BinaryForm("caf\xE9"), nullptr, "windows-1252", "'caf'#$C3#$A9"},
      {"a binary form in the page named", BinaryForm("caf\xE9"), "windows-1253", "windows-1253", "'caf'#$CE#$B9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    settings.compilable = true;
    settings.product = Product::Both;
    if (c.named != nullptr) settings.reading.codePage = FindCodePage(c.named);
    MemoryFileSystem files;
    ScriptedPrompts prompts;
    const Conversion conversion = ConvertForm(FileBytes(std::string(c.form)), settings, files, prompts);
    EXPECT_EQ(conversion.formText.page, FindCodePage(c.page));
    EXPECT_THAT(conversion.code.ToVector(), Contains(HasSubstr("Caption := {$IFDEF FPC}" + std::string(c.fpc))));
  }
}

TEST(ConvertForm, HandsBackWhatTheSettingsAskFor) {
  const std::string form = "object Form1: TForm1\r\n  object B: TButton\r\n  end\r\nend\r\n";
  MemoryFileSystem files;
  ScriptedPrompts prompts;
  Settings settings;
  for (const Product product : {Product::Code, Product::FormText, Product::Both}) {
    settings.product = product;
    const Conversion conversion = ConvertForm(FileBytes(std::string(form)), settings, files, prompts);
    EXPECT_EQ(conversion.formText.lines.Count(), product == Product::Code ? 0 : 4);
    EXPECT_EQ(conversion.code.Empty(), product == Product::FormText);
    EXPECT_EQ(conversion.components, product == Product::FormText ? 0 : 1);
  }
}

// The unit's companion file is read through the file system given; the warnings name the form
// as the command line does.
TEST(ConvertForm, ReadsTheCompanionFileThroughTheFileSystemAndWarnsAsTheCommandLine) {
  MemoryFileSystem files;
  files.AddFile("/p/Child.pas", "unit Child;\r\ninterface\r\nuses Forms;\r\n");
  Settings settings;
  settings.mode = Mode::Unit;
  settings.namedUnit = true;
  settings.formFilePath = "/p/Child.dfm";
  ScriptedPrompts prompts;
  const Conversion conversion = ConvertForm(
      FileBytes(std::string("inherited Child: TChild\r\nend\r\n")), settings, files, prompts);
  std::vector<std::string> head;
  for (int i = 0; i < 6; ++i) head.emplace_back(conversion.code.Get(i));
  EXPECT_THAT(head, ElementsAre("unit Child;", "", "interface", "", "uses Forms;", ""));
  EXPECT_TRUE(conversion.ancestorParts);
  EXPECT_EQ(conversion.warnings, "quarlin: warning: /p/Child.dfm: " + std::string(kAncestorPartsNotice) + "\n");
  settings.formFilePath.clear();
  EXPECT_THAT(ConvertForm(FileBytes(std::string("inherited Child: TChild\r\nend\r\n")), settings, files, prompts)
                  .warnings,
              HasSubstr("quarlin: warning: standard input: it takes components"));
}

}  // namespace
}  // namespace quarlin::testing
