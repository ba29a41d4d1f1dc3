// Values of a form compiled with Free Pascal and run: the 8-bit strings of a form made under a
// Cyrillic Windows, and those of every code page, read in the code page named, reach the program
// as their characters in UTF-8, and a Variant set to Null is Null. The procedure is compiled into a small program
// against a unit of our own whose setters print what they are given, so that neither the LCL
// nor a display is needed. Skipped when fpc is not installed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readers/binary_form_writer.h"
#include "readers/code_pages.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "generation_run.h"
#include "roundtrip/process.h"
#include "roundtrip/stub_program.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

// Its setters print what they are given.
const std::string kValuesUnit = StubFormsUnit(
    "proof_values",
    "  private\n"
    "    procedure SetCaption(const AValue: string);\n"
    "    procedure SetValue(const AValue: Variant);\n"
    "  public\n"
    "    Parent: TComponent;\n"
    "    property Caption: string write SetCaption;\n"
    "    property Value: Variant write SetValue;\n",
    {"TParamEdit"},
    "uses Variants;\n"
    "procedure TControl.SetCaption(const AValue: string);\n"
    "begin\n"
    "  WriteLn('Caption ', AValue);\n"
    "end;\n"
    "procedure TControl.SetValue(const AValue: Variant);\n"
    "begin\n"
    "  WriteLn('Null ', VarIsNull(AValue));\n"
    "end;\n");

// Привет in Windows-1251, and Null (value kind 0).
std::string CyrillicFormWithNull() {
  BinaryFormWriter writer;
  writer.BeginObject("TForm1", "Form1", ObjectKind::Plain);
  writer.BeginObject("TParamEdit", "Edit1", ObjectKind::Plain);
  writer.BeginProperty("Caption");
  writer.StringValue("\xCF\xF0\xE8\xE2\xE5\xF2");
  writer.EndProperty();
  writer.BeginProperty("Value");
  writer.NullValue();
  writer.EndProperty();
  writer.EndObject();
  writer.EndObject();
  return writer.FormFile();
}

TEST(CompiledValues, CyrillicStringsAndNullReachTheProgram) {
  const std::string fpc = roundtrip::FindProgram("fpc");
  if (fpc.empty()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: run scripts/install-deps";
  const TempFolder folder;
  GenerationRun run(SplitLines(ConvertFormFile(CyrillicFormWithNull())), "Cyrillic.dfm");
  run.options.compilable = true;
  run.form.page = FindCodePage("windows-1251");  // the page its 8-bit strings were written in
  std::string procedure;
  for (const auto& line : run.Run()) procedure += line + "\r\n";
  ASSERT_EQ(run.generator.Notices().size(), 1u);
  EXPECT_NE(run.generator.Notices()[0].find("the unit Variants"), std::string::npos);
  // As the notice says: the uses clause names Variants.
  const std::string program = "program values_proof;\r\nuses Variants, proof_values;\r\n" + procedure +
                              "begin\r\n  CreateForm_Form1;\r\nend.\r\n";
  for (const std::string mode : {"objfpc", "delphi"}) {
    const StubRun ran = CompileAndRun(fpc, folder / mode, mode, "proof_values", kValuesUnit, "values_proof", program);
    ASSERT_TRUE(ran.compiled) << mode << ":\n" << ran.compilerOutput << "\n" << program;
    EXPECT_EQ(ran.exitCode, 0) << mode << ":\n" << ran.err;
    EXPECT_EQ(ran.out,
              "Caption \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"
              "Null TRUE\n")
        << mode << ":\n" << program;
  }
}

// A string in each code page, read from a text form and from a binary form in that page, reaches
// the program compiled by Free Pascal as its characters. All the pages' procedures go into one
// program, compiled once.
TEST(CompiledValues, EveryCodePagesStringsReachTheProgramAsTheirCharacters) {
  const std::string fpc = roundtrip::FindProgram("fpc");
  if (fpc.empty()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: run scripts/install-deps";
  const struct {
    const char* page;
    std::string bytes;  // the string in the page
    std::string utf8;   // its characters
  } cases[] = {
      {"windows-874", "\xCA\xC7\xD1\xCA\xB4\xD5", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"},
      // Trail bytes that are ASCII: a brace (本), a backslash (ソ); and a single byte (ｱ).
      {"windows-932", "\x93\xFA\x96{\x8C\xEA\xB1\x83\x5C", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\xB1\xE3\x82\xBD"},
      {"windows-936", "\xD6\xD0\xCE\xC4\x80", "\xE4\xB8\xAD\xE6\x96\x87\xE2\x82\xAC"},
      {"windows-949", "\xC7\xD1\xB1\xB9\xBE\xEE", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
      {"windows-950", "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"windows-1250", "\xA3\xF3" "d\x9F", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"windows-1252", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"windows-1253", "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
      {"windows-1254", "G\xFCnayd\xFDn", "G\xC3\xBCnayd\xC4\xB1n"},
      {"windows-1255", "\xF9\xEC\xE5\xED", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
      {"windows-1256", "\xE3\xD1\xCD\xC8\xC7", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
      {"windows-1257", "\xC0\xFEuolas", "\xC4\x84\xC5\xBEuolas"},
      {"windows-1258", "\xD0\xE0", "\xC4\x90\xC3\xA0"},
      {"iso-8859-1", "\xD1" "and\xFA", "\xC3\x91" "and\xC3\xBA"},
      {"iso-8859-15", "\xA4 \xBCuvre", "\xE2\x82\xAC \xC5\x92uvre"},
  };
  std::string procedures, calls, expected;
  int forms = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const CodePage* page = FindCodePage(c.page);
    ASSERT_NE(page, nullptr);
    const std::string formName = "Form" + std::to_string(++forms);
    const std::string text = "object " + formName + ": TForm1\r\n  object Edit1: TParamEdit\r\n    Caption = '" +
                             c.bytes + "'\r\n  end\r\nend\r\n";
    BinaryFormWriter binary;
    binary.BeginObject("TForm1", formName + "b", ObjectKind::Plain);
    binary.BeginObject("TParamEdit", "Edit1", ObjectKind::Plain);
    binary.BeginProperty("Caption");
    binary.StringValue(c.bytes);
    binary.EndProperty();
    binary.EndObject();
    binary.EndObject();
    for (const std::string& form : {text, binary.FormFile()}) {
      FormFileNotes notes;
      GenerationRun run(SplitLines(ConvertFormFile(form, {page}, &notes)), "Pages.dfm");
      EXPECT_EQ(notes.reading.page, page);
      run.options.compilable = true;
      run.options.showModal = run.options.freeForm = false;
      run.form.page = notes.reading.page;
      for (const auto& line : run.Run()) procedures += line + "\r\n";
      calls += "  CreateForm_" + run.generator.FormName() + ";\r\n";
      expected += "Caption " + c.utf8 + "\n";
    }
  }
  const TempFolder folder;
  const std::string program =
      "program pages_proof;\r\nuses proof_values;\r\n" + procedures + "begin\r\n" + calls + "end.\r\n";
  const StubRun ran = CompileAndRun(fpc, folder / "objfpc", "objfpc", "proof_values", kValuesUnit, "pages_proof", program);
  ASSERT_TRUE(ran.compiled) << ran.compilerOutput << "\n" << program;
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.out, expected) << program;
}

}  // namespace
}  // namespace quarlin::testing
