// The command line on every kind of form file: `text`, and `convert` past the conversion.
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "cli/form_input.h"
#include "files/memory_file_system.h"
#include "support/errors.h"
#include "readers/binary_form_writer.h"
#include "readers/text_form_parser.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// As the IDE writes it: a string split with "+", a #$ code, a doubled apostrophe.
const char kTextForm[] =
    "object Form1: TForm1\r\n"
    "  Caption = 'It''s ' +\r\n"
    "    'here'#$21\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'one')\r\n"
    "  end\r\n"
    "end\r\n";

const char kCanonical[] =
    "object Form1: TForm1\r\n"
    "  Caption = 'It'#39's here!'\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'one')\r\n"
    "  end\r\n"
    "end\r\n";

std::string BinaryOf(const std::string& text) {
  BinaryFormWriter writer;
  ParseTextForm(text, writer);
  return writer.FormFile();
}

TEST(FormFiles, EveryKindGivesTheSameFormTextAndTheSameSource) {
  TempFolder folder;
  const std::string binary = BinaryOf(kTextForm);
  const std::string files[] = {folder.Write("Text.dfm", kTextForm), folder.Write("Binary.dfm", binary),
                               folder.Write("Stream.dfm", binary.substr(binary.find("TPF0")))};
  for (const auto& file : files) {
    Cli text({"text", file});
    EXPECT_EQ(text.code, 0) << text.err.str();
    EXPECT_EQ(text.out.str(), kCanonical) << file;
    Cli convert({"convert", file, "--label", "X.DFM"});
    EXPECT_EQ(convert.code, 0) << convert.err.str();
    EXPECT_THAT(convert.out.str(), HasSubstr("    Caption := 'It'#39's here!';\r\n"));
    EXPECT_THAT(convert.out.str(), HasSubstr("    Lines.add('one');\r\n"));
  }
  Cli toFile({"text", files[1], "-o", folder / "form.txt"});
  EXPECT_EQ(ReadFile(folder / "form.txt"), kCanonical);
}

TEST(FormFiles, WhatIsNotAFormFileIsToldWithWhyAndWhere) {
  TempFolder folder;
  struct Case {
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {"hello", "offset 0: not a form file"},
      {"object Form1: TForm1\r\n  Left = 1x\r\nend\r\n", "line 2, column "},
      {BinaryOf(kTextForm).substr(0, 40), "offset "},
  };
  for (const auto& c : cases) {
    const std::string file = folder.Write("Bad.dfm", c.content);
    Cli run({"convert", file, "-o", folder / "out.pas"});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.err.str(), StartsWith("quarlin: " + file + ": " + c.message));
  }
}

// Text forms that are not UTF-8 are read as Windows-1252, with a warning per form that tells how
// to name another code page; one named is used, and not warned about.
TEST(FormFiles, TextFormsInALegacyCodePage) {
  TempFolder folder;
  const std::string latin = folder.Write("Latin.dfm", "object F: TF\r\n  Caption = 'Caf\xE9'\r\nend\r\n");
  const std::string cyrillic = folder.Write("Cyrillic.dfm", "object \xD4: TF\r\n  Caption = '\xCF\xF0\xE8'\r\nend\r\n");
  const auto warning = [](const std::string& file) {
    return "quarlin: warning: " + file + ": the form text is not UTF-8; it was read as Windows-1252 (--codepage names another)\n";
  };
  Cli text({"text", latin});
  EXPECT_EQ(text.code, 0) << text.err.str();
  EXPECT_THAT(text.out.str(), HasSubstr("  Caption = 'Caf\xE9'\r\n"));
  EXPECT_EQ(text.err.str(), warning(latin));
  Cli convert({"convert", cyrillic});
  EXPECT_EQ(convert.code, 0) << convert.err.str();
  EXPECT_THAT(convert.out.str(), HasSubstr("  \xC3\x94 : TForm;"));  // the name's byte as a Western letter
  EXPECT_EQ(convert.err.str(), warning(cyrillic));
  for (const char* command : {"convert", "text"}) {
    Cli batch({command, latin, cyrillic, "-q", "-d", folder / command});
    EXPECT_EQ(batch.code, 0) << batch.err.str();
    EXPECT_EQ(batch.err.str(), warning(latin) + warning(cyrillic)) << command;
  }
  Cli named({"convert", cyrillic, "--codepage", "1251"});
  EXPECT_EQ(named.code, 0) << named.err.str();
  EXPECT_THAT(named.out.str(), HasSubstr("  \xD0\xA4 : TForm;"));
  EXPECT_EQ(named.err.str(), "");
  // The 8-bit strings keep their bytes either way, the form's codes that Delphi compiles.
  EXPECT_THAT(convert.out.str(), HasSubstr("    Caption := '\xCF\xF0\xE8';\r\n"));
  EXPECT_THAT(named.out.str(), HasSubstr("    Caption := '\xCF\xF0\xE8';\r\n"));
  Cli unknown({"text", latin, "--codepage", "klingon"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_THAT(unknown.err.str(), HasSubstr("unknown code page 'klingon'; known are utf-8, "));
}

// Forms that say what they are: a Chinese form in GBK whose fonts are GB2312_CHARSET is read as
// Windows-936 with no option; a form that is UTF-8 but for one string in Windows-1252 is read as
// UTF-8, that string in Windows-1252, with or without --codepage utf-8; each says how it was read.
TEST(FormFiles, FormsAreReadInThePageTheyTellOf) {
  TempFolder folder;
  const std::string chinese = folder.Write(
      "Chinese.dfm", "object Form1: TForm1\r\n  Caption = '\xD6\xD0\xCE\xC4'\r\n  Font.Charset = GB2312_CHARSET\r\nend\r\n");
  Cli gbk({"convert", chinese, "--compilable"});
  ASSERT_EQ(gbk.code, 0) << gbk.err.str();
  EXPECT_EQ(gbk.err.str(), "quarlin: warning: " + chinese +
                               ": the form text is not UTF-8; it was read as Windows-936, from Font.Charset = "
                               "GB2312_CHARSET on line 3 (--codepage names another)\n");
  EXPECT_THAT(gbk.out.str(), HasSubstr("Caption := {$IFDEF FPC}''#$E4#$B8#$AD''#$E6#$96#$87''{$ELSE}'\xD6\xD0\xCE\xC4'"));
  Cli plain({"convert", chinese});
  EXPECT_THAT(plain.out.str(), HasSubstr("    Caption := '\xD6\xD0\xCE\xC4';\r\n"));  // the form's own bytes

  const std::string mixed = folder.Write("Mixed.dfm",
                                         "object Form1: TForm1\r\n  Caption = 'Informaci\xC3\xB3n'\r\n"
                                         "  object Label1: TLabel\r\n    Caption = 'Caf\xE9'\r\n  end\r\nend\r\n");
  Cli automatic({"convert", mixed}), utf8({"convert", mixed, "--codepage", "utf-8"});
  for (const Cli* run : {&automatic, &utf8}) {
    ASSERT_EQ(run->code, 0) << run->err.str();
    EXPECT_EQ(run->err.str(), "quarlin: warning: " + mixed +
                                  ": the form text is UTF-8 but for the string on line 4, which was read as "
                                  "Windows-1252 (--codepage names another)\n");
    EXPECT_THAT(run->out.str(), HasSubstr("    Caption := 'Informaci'#243'n';\r\n"));
    EXPECT_THAT(run->out.str(), HasSubstr("    Caption := 'Caf'#233;\r\n"));
  }
}

// A binary form made under a Cyrillic Windows holds its strings in Windows-1251. Delphi compiles
// their bytes as they are; Free Pascal gets the characters they are in the code page named, in
// UTF-8, in property values and list items alike. Without one they are Windows-1252's.
TEST(FormFiles, TheCodePageNamedGivesTheCharactersOfABinaryFormsStrings) {
  TempFolder folder;
  BinaryFormWriter writer;
  writer.BeginObject("TForm1", "Form1", ObjectKind::Plain);
  writer.BeginProperty("Caption");
  writer.StringValue("\xCF\xF0\xE8\xE2\xE5\xF2");  // Привет
  writer.EndProperty();
  writer.BeginObject("TMemo", "Memo1", ObjectKind::Plain);
  writer.BeginProperty("Lines.Strings");
  writer.BeginList();
  writer.StringValue("\xC4\xE0");  // Да
  writer.EndList();
  writer.EndProperty();
  writer.EndObject();
  writer.EndObject();
  const std::string file = folder.Write("Cyrillic.dfm", writer.FormFile());

  Cli cyrillic({"convert", file, "--compilable", "--codepage", "windows-1251"});
  ASSERT_EQ(cyrillic.code, 0) << cyrillic.err.str();
  EXPECT_EQ(cyrillic.err.str(), "");
  EXPECT_THAT(cyrillic.out.str(),
              HasSubstr("    Caption := {$IFDEF FPC}''#$D0#$9F''#$D1#$80''#$D0#$B8''#$D0#$B2''#$D0#$B5''#$D1#$82''"
                        "{$ELSE}'\xCF\xF0\xE8\xE2\xE5\xF2'{$ENDIF};\r\n"));
  EXPECT_THAT(cyrillic.out.str(), HasSubstr("    Lines.add({$IFDEF FPC}''#$D0#$94''#$D0#$B0''{$ELSE}'\xC4\xE0'{$ENDIF});\r\n"));

  Cli western({"convert", file, "--compilable"});
  ASSERT_EQ(western.code, 0) << western.err.str();
  EXPECT_THAT(western.out.str(), HasSubstr("    Lines.add({$IFDEF FPC}''#$C3#$84''#$C3#$A0''{$ELSE}'\xC4\xE0'{$ENDIF});\r\n"));
  EXPECT_EQ(western.err.str(), "quarlin: warning: " + file +
                                   ": the form's 8-bit strings were read as Windows-1252 (--codepage names another)\n");
  // A form whose fonts are RUSSIAN_CHARSET says so itself.
  writer = BinaryFormWriter();
  writer.BeginObject("TForm1", "Form1", ObjectKind::Plain);
  writer.BeginProperty("Caption");
  writer.StringValue("\xCF\xF0\xE8\xE2\xE5\xF2");
  writer.EndProperty();
  writer.BeginProperty("Font.Charset");
  writer.IdentifierValue("RUSSIAN_CHARSET");
  writer.EndProperty();
  writer.EndObject();
  const std::string told = folder.Write("Told.dfm", writer.FormFile());
  Cli russian({"convert", told, "--compilable"});
  ASSERT_EQ(russian.code, 0) << russian.err.str();
  EXPECT_THAT(russian.out.str(), HasSubstr("{$IFDEF FPC}''#$D0#$9F''#$D1#$80''#$D0#$B8''#$D0#$B2''#$D0#$B5''#$D1#$82''"));
  EXPECT_EQ(russian.err.str(), "quarlin: warning: " + told +
                                   ": the form's 8-bit strings were read as Windows-1251, from Font.Charset = "
                                   "RUSSIAN_CHARSET on line 3 (--codepage names another)\n");
  // The default output holds the form's codes, whatever the code page.
  Cli plain({"convert", file}), named({"convert", file, "--codepage", "1251"});
  EXPECT_EQ(plain.out.str(), named.out.str());
  EXPECT_THAT(plain.out.str(), HasSubstr("    Caption := '\xCF\xF0\xE8\xE2\xE5\xF2';\r\n"));
}

// A data-access form's parameter set to Null: value kind 0 in a binary form, Null in a text one.
// Both outputs write Null; compilable code, which is to compile, tells that Null is the unit
// Variants', unless the unit's own uses clause names that unit.
TEST(FormFiles, ANullValueConvertsInBothKindsOfFormAndBothOutputs) {
  const std::string text =
      "object Form1: TForm1\r\n"
      "  object Query1: TQuery\r\n"
      "    Params = <\r\n"
      "      item\r\n"
      "        Name = 'Id'\r\n"
      "        Value = Null\r\n"
      "      end>\r\n"
      "  end\r\n"
      "end\r\n";
  TempFolder folder;
  const std::string binary = BinaryOf(text);
  ASSERT_NE(binary.find(Short("Value") + '\0'), std::string::npos);  // value kind 0
  const std::string notice =
      "Null, the value on line 6 of the form text, is declared in the unit Variants: the code compiles where the "
      "uses clause names Variants\n";
  for (const auto& [name, content] : {std::pair{"Text.dfm", text}, std::pair{"Binary.dfm", binary}}) {
    SCOPED_TRACE(name);
    const std::string file = folder.Write(name, content);
    Cli form({"text", file});
    EXPECT_THAT(form.out.str(), HasSubstr("\r\n        Value = Null\r\n"));
    for (const bool compilable : {false, true}) {
      Cli run(compilable ? std::vector<std::string>{"convert", file, "--compilable"}
                         : std::vector<std::string>{"convert", file});
      ASSERT_EQ(run.code, 0) << run.err.str();
      EXPECT_THAT(run.out.str(), HasSubstr("\r\n      Name := 'Id';\r\n      Value := Null;\r\n"));
      EXPECT_EQ(run.err.str(), compilable ? "quarlin: warning: " + file + ": " + notice : "");
    }
  }
  struct Case {
    const char* uses;
    bool told;
  } cases[] = {
      {"uses\r\n  Windows, SysUtils, Variants, Classes;", false},
      {"uses System.SysUtils, System.Variants;", false},
      {"uses SysUtils, MyVariants, Variants2, Variants.Extra;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uses);
    const std::string file = folder.Write("Unit1.dfm", text);
    folder.Write("Unit1.pas", "unit Unit1;\r\ninterface\r\n" + std::string(c.uses) + "\r\nimplementation\r\nend.\r\n");
    Cli run({"convert", file, "--compilable", "--unit"});
    ASSERT_EQ(run.code, 0) << run.err.str();
    EXPECT_EQ(run.err.str(), c.told ? "quarlin: warning: " + file + ": " + notice : "");
  }
}

// A form file is read whole, up to --max-size, from the file system it is given.
TEST(ReadFormFile, TakesTheWholeFileUpToTheMostItMayHave) {
  MemoryFileSystem files;
  cli::CommandLine command;
  command.maxSize = 4;
  EXPECT_EQ(cli::ReadFormFile(files.AddFile("/f/a.dfm", "1234"), command, files).View(), "1234");
  try {
    cli::ReadFormFile(files.AddFile("/f/b.dfm", "12345"), command, files);
    FAIL();
  } catch (const ETooLargeError& e) {
    EXPECT_STREQ(e.what(), "/f/b.dfm is larger than 4 bytes, the most a form file may have (--max-size sets it)");
  }
  EXPECT_THROW(cli::ReadFormFile("/f/missing.dfm", command, files), EFOpenError);
}

}  // namespace
}  // namespace quarlin::testing
