#include "cli/preview_command.h"

#include <ostream>

#include "cli/batch_plan.h"
#include "cli/form_input.h"
#include "cli/terminal_prompts.h"
#include "conversion/convert_form.h"
#include "cli/desktop_app.h"
#include "cli/output_file.h"
#include "files/file_access.h"
#include "preview/form_layout.h"
#include "preview/form_svg.h"
#include "readers/form_file.h"
#include "support/line_list.h"

namespace quarlin::cli {

bool IsPngPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".png";
}

int RunPreview(const CommandLine& command, Console& console) {
  const Plan plan = PlanRun(command);  // one form; the paths checked as convert -o checks them
  const BatchItem& item = plan.items.front();
  const bool fromStdin = item.input == "-";
  if (IsPngPath(item.output)) {
    if (fromStdin) throw UsageError("a PNG is painted from a form file; standard input can only be drawn as SVG");
    return StartPreviewPainter(item.input, item.output, console.err);
  }
  Settings settings = command.settings;
  settings.formFilePath = fromStdin ? std::string() : item.input;
  settings.product = Product::FormText;
  Conversion conversion;
  try {
    FileBytes form = fromStdin ? FileBytes(ReadFormFile(console.in, command)) : ReadFormFile(item.input, command);
    TerminalPrompts prompts(nullptr, console.err);  // reading the form text asks nothing
    conversion = ConvertForm(std::move(form), settings, Disk(), prompts);
  } catch (const EFormFileError& e) {
    throw EFormFileError((fromStdin ? std::string("standard input") : item.input) + ": " + e.what());
  }
  console.err << conversion.warnings;
  const std::string svg =
      FormSvg(LayOutForm(conversion.formText.lines), fromStdin ? std::string("standard input") : FileNamePart(item.input));
  WriteOutputFile(item.output, svg, console);
  return 0;
}

}  // namespace quarlin::cli
