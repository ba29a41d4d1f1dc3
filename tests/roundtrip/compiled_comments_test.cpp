// The generated code compiled with Free Pascal in each of its modes that read comments in their
// own way, and run: values made to end a comment early, or to keep one open past its end so that
// a later line ends it, must stay inside their comments. The procedure is compiled into a small
// program against a unit of our own that declares just what the code uses, so that neither the
// LCL nor a display is needed. Skipped when fpc is not installed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/file_access.h"
#include "readers/form_file.h"
#include "generation_run.h"
#include "roundtrip/process.h"
#include "roundtrip/stub_program.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

// The classes the generated procedure creates, and the Application that owns its form; the
// compilable code gives a button the size loading leaves it where the form text gives none.
const std::string kFormsUnit = StubFormsUnit("proof_forms",
                                             "    Parent: TComponent;\n    Caption, ImeName: string;\n"
                                             "    Width, Height: Integer;\n",
                                             {"TButton"}, "");

// In brace comments, Free Pascal's fpc and objfpc modes would take OnClick's "{" for one that
// keeps the comment open and OnDblClick's "}" for its end, and run Halt(7); TextHeight's "{",
// where it is written, and the one in the file's name would keep a comment open as well.
// Compilable code writes ImeName for Delphi alone, in a part that Free Pascal skips.
const char* const kForm =
    "object Form1: TForm1\r\n"
    "  Caption = 'Proof'\r\n"
    "  TextHeight = '{'\r\n"
    "  object Button1: TButton\r\n"
    "    Caption = 'OK'\r\n"
    "    ImeName = '} {$ENDIF} Halt(9); {'\r\n"
    "    OnClick = '{'\r\n"
    "    OnDblClick = '} Halt(7); //'\r\n"
    "  end\r\n"
    "end\r\n";

TEST(CompiledComments, ValuesStayInTheirCommentsInEveryMode) {
  const std::string fpc = roundtrip::FindProgram("fpc");
  if (fpc.empty()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: run scripts/install-deps";
  const TempFolder folder;
  for (const bool compilable : {false, true}) {
    GenerationRun run(SplitLines(ConvertFormFile(kForm)), "x{y.dfm");
    run.options.compilable = compilable;
    run.options.textHeight = compilable ? TextHeight::Comment : TextHeight::Omit;
    std::string program = "program comment_proof;\r\nuses proof_forms;\r\n";
    for (const auto& line : run.Run()) program += line + "\r\n";
    program += "begin\r\n  CreateForm_Form1;\r\n  WriteLn('reached the end');\r\nend.\r\n";
    for (const std::string mode : {"objfpc", "fpc", "delphi", "tp"}) {
      const std::string dir = (compilable ? "compilable-" : "default-") + mode;
      const StubRun ran = CompileAndRun(fpc, folder / dir, mode, "proof_forms", kFormsUnit, "comment_proof", program);
      ASSERT_TRUE(ran.compiled) << dir << ":\n" << ran.compilerOutput << "\n" << program;
      EXPECT_EQ(ran.exitCode, 0) << dir << ":\n" << program;
      EXPECT_EQ(ran.out, "reached the end\n") << dir;
    }
  }
}

}  // namespace
}  // namespace quarlin::testing
