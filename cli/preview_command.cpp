#include "cli/preview_command.h"

#include <ostream>

#include "batch/batch_plan.h"
#include "batch/console.h"
#include "batch/output_file.h"
#include "cli/form_input.h"
#include "cli/terminal_prompts.h"
#include "conversion/convert_form.h"
#include "cli/desktop_app.h"
#include "files/file_access.h"
#include "preview/form_layout.h"
#include "preview/form_svg.h"
#include "readers/form_file.h"
#include "readers/shown_text.h"
#include "support/errors.h"
#include "support/line_list.h"

namespace quarlin::cli {

bool IsPngPath(const std::string& path) {
  // Keeps size() - 4 from wrapping around on a short path.
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  // The cast is needed because std::tolower is undefined for negative values other than EOF, which
  // a plain char may hold.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".png";
}

int RunPreview(const CommandLine& command, const std::vector<std::string>& args, Console& console,
               const PngPainter& paintPng) {
  const Plan plan = PlanRun(command);  // one form; the paths checked as convert -o checks them
  const BatchItem& item = plan.items.front();
  if (!item.error.empty()) throw QuarlinError(item.error);
  const bool png = IsPngPath(item.output);
  if (png && !paintPng) return StartPreviewPainter(args, console.err);
  const bool fromStdin = item.input == "-";
  const std::string named = fromStdin ? std::string("standard input") : item.input;
  Settings settings = command.settings;
  settings.formFilePath = fromStdin ? std::string() : item.input;
  settings.product = Product::FormText;
  Conversion conversion;
  try {
    FileBytes form = fromStdin ? FileBytes(ReadFormFile(console.in, command)) : ReadFormFile(item.input, command);
    TerminalPrompts prompts(nullptr, console.err);  // reading the form text asks nothing
    conversion = ConvertForm(std::move(form), settings, Disk(), prompts);
  } catch (const EFormFileError& e) {
    throw EFormFileError(named + ": " + e.what());
  }
  console.err << ShownLines(ConversionWarnings(conversion, Shown(named)));
  // Drawn from the characters the form text shows, in the page it was read in.
  LineList shown;
  const LineList& lines = conversion.formText.lines;
  const bool showsOtherwise = ShowLines(lines, *conversion.formText.page, shown);
  // A form too large to draw, or to paint, is refused with its name.
  std::string picture;
  try {
    const FormLayout layout = LayOutForm(showsOtherwise ? shown : lines);
    picture = png ? paintPng(layout) : FormSvg(layout, fromStdin ? std::string("standard input") : FileNamePart(item.input));
  } catch (const QuarlinError& e) {
    throw QuarlinError(named + ": " + e.what());
  }
  // Written as any result the user names: never through a device, a FIFO or a write-protected
  // file that it would replace.
  WriteOutputFile(item.output, picture, console);
  return 0;
}

}  // namespace quarlin::cli
