// Values of a binary form compiled with Free Pascal and run: the 8-bit strings of a form made
// under a Cyrillic Windows, read in the code page named, reach the program as their characters
// in UTF-8, and a Variant set to Null is Null. The procedure is compiled into a small program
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

}  // namespace
}  // namespace quarlin::testing
