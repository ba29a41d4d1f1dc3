#include "cli/quarlin_cli.h"

#include <sys/stat.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <iostream>
#include <iterator>
#include <new>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/conversion.h"
#include "cli/output_file.h"
#include "cli/path_checks.h"
#include "cli/terminal_prompts.h"
#include "support/errors.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "generator/uses_import.h"

namespace quarlin::cli {

std::string VersionText() { return std::string("quarlin ") + QUARLIN_VERSION + "\n"; }

std::string HelpText() {
  return R"(Usage: quarlin
  or:  quarlin convert FILE... [OPTION]...
  or:  quarlin text FILE... [OPTION]...
Without arguments, quarlin starts the desktop app.

convert reads a form file (binary or text; "-" for standard input) and writes a
procedure CreateForm_<form> that builds the form at run time, or a unit around it,
each line ended by CR LF. text writes the form's text lines as the generator reads
them.

One FILE goes to standard output or to -o OUT. Several FILEs, folders (with -r) or
-d make a batch: each result is written as NAME_rt.pas (text: NAME.txt) beside its
form file, since NAME.pas is the form's own unit, or as NAME.pas under OUTDIR with
the folders below each given folder mirrored. A batch replaces only files it wrote
itself (those that begin with its header comment, or for text with a form's first
line); another file at an output's place fails that form and is left as it is.

Options:
  -o OUT                    write the one result to OUT, replacing it once all is
                            written ("-" and /dev/stdout: standard output; a FIFO
                            or a device is written to as it is)
  -d OUTDIR                 write the results under OUTDIR
  -r                        walk folders for form files (.dfm and .lfm, any case)
  @LIST                     take further inputs from the file LIST, one a line
  -j N                      convert on N threads (default: the number of cores)
  -k, --keep-going          go on after a failure (otherwise the rest is skipped)
  -q, --quiet               no progress and no summary (failures are still told)
  --report FILE.json        one record per input: path, output, status, message,
                            components, bytes in and out, milliseconds (bytes of a
                            name that are not UTF-8 are written as \udc80-\udcff)
  -f, --force               let a batch replace files it did not write
  --max-size SIZE           refuse inputs larger than SIZE bytes (k, M, G allowed;
                            default 1G)
  --codepage CP             the code page of the forms' 8-bit text: windows-874,
                            windows-1250 to windows-1258 (or 1251, cp1251...),
                            iso-8859-1, iso-8859-15 or utf-8. Without it a text
                            form is read as UTF-8 where it is UTF-8, else as
                            windows-1252 with a warning; a binary form's 8-bit
                            strings are windows-1252 (--compilable gives Free
                            Pascal their characters in the code page)

Options of convert:
  --unit                    write a unit; its uses clause comes from the Pascal file
                            beside the form file (its name with "pas" for its last
                            three letters); the unit is named after its output file
  --uses PASFILE            take the uses clause from PASFILE instead (one form)
  --label NAME              the file name the header comment gives (one form;
                            default: the form file's name)
  --strings include|omit|ask   string lists (default include)
  --binary include|omit|ask    binary properties such as pictures (default include)
  --events comment|assign   event assignments as comments or as code (default comment)
  --textheight omit|comment the TextHeight line (default omit)
  --no-showmodal            no ShowModal line at the end
  --no-free                 no Free line at the end
  --compilable              code that compiles and builds the same form: controls get
                            their Parent, non-visual components (dialogs, timers, image
                            and action lists) none and no design-time position, menu
                            items are added to their menu; strings suit both Delphi
                            and Free Pascal
  --classes FILE            further component classes for --compilable, one a line:
                            NAME control|component|menu|menu-item [children=PROPERTY]
                            [keep-text] (see the README)

"ask" asks about each property on the terminal ([y/n/a/q]): y includes it, n or
the end of input leaves it out, a includes it and all the rest, q leaves it and
all the rest out; it takes one form file at a time.

A file written is never one with a file read or written (an input, an output, a
companion Pascal file, the report), whatever way their paths are written: through
links, and in any letter case (A.pas and a.pas are one file on Windows and macOS).

Exit codes: 0 done, 1 something failed (the message is on standard error, and no
half-written output is left behind), 2 usage error, 130 and 143 stopped by SIGINT
or SIGTERM (no half-written output is left behind either).
)";
}

namespace {

// Everything a run of one form reads, then what it writes, so that nothing written replaces a
// file read or written (path_checks.h).
void CheckPaths(const CommandLine& command, bool fromStdin) {
  PathChecks checks;
  const std::string& input = command.inputs.front();
  for (const auto& list : command.lists) checks.Add(list, PathChecks::Role::Read);
  if (command.classes) checks.Add(*command.classes, PathChecks::Role::Read);
  if (!fromStdin) checks.Add(input, PathChecks::Role::Input, input);
  if (command.command == "convert" && command.unit) {
    if (command.uses) checks.Add(*command.uses, PathChecks::Role::Read, input);
    else if (!fromStdin) checks.Add(CompanionPath(input), PathChecks::Role::Read, input);
  }
  if (command.output && !IsStandardOutput(*command.output))
    checks.Add(*command.output, PathChecks::Role::Output, fromStdin ? "standard input" : input);
  if (command.report) checks.Add(*command.report, PathChecks::Role::Report);
}

// A run of one form holds a few large blocks at a time (the form file, its form text, the
// generated lines), each given up before or while the next grows. By default the C library
// raises the size above which a block gets a mapping of its own to that of the largest block
// freed, so that after the form file the texts come from the heap, where what they give back is
// kept. A fixed threshold gives every large block back to the system as soon as it is freed.
void GiveLargeBlocksBack() {
#if defined(__GLIBC__)
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

// One form file to standard output or to -o.
int RunSingle(const CommandLine& command, Console& console) {
  GiveLargeBlocksBack();
  const std::string& input = command.inputs.front();
  const bool fromStdin = input == "-";
  CheckPaths(command, fromStdin);
  const bool toStdout = !command.output || IsStandardOutput(*command.output);

  ReportRecord record;
  record.path = input;
  record.output = command.output ? *command.output : "-";
  const auto start = std::chrono::steady_clock::now();
  const auto writeReport = [&] {
    record.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (command.report) WriteOutputFile(*command.report, ReportJson({record}), console);
  };
  std::string text;
  try {
    std::string form = fromStdin ? ReadFormFile(console.in, command) : ReadFormFile(input, command);
    record.bytesIn = form.size();
    if (command.command == "text") {
      std::vector<std::string> notices;
      text = FormTextOf(form, command, notices);
      std::string().swap(form);  // not beside its text while that is written
      console.err << NoticeWarnings(notices, fromStdin ? "standard input" : input);
    } else {
      if (command.unit && fromStdin && !command.uses)
        console.err << "quarlin: warning: the form comes from standard input, so there is no Pascal file beside "
                       "it; the unit has no uses clause (name one with --uses)\n";
      // Questions are answered at the terminal; with the form on standard input, that is the
      // terminal itself rather than standard input.
      TerminalPrompts prompts(fromStdin ? console.terminal : &console.in, console.err);
      Conversion conversion = ConvertForm(std::move(form), fromStdin ? std::string() : input,
                                          toStdout ? std::string() : *command.output, command, prompts);
      text = std::move(conversion.text);
      record.components = conversion.components;
      console.err << ConversionWarnings(conversion, fromStdin ? "standard input" : input);
    }
    record.bytesOut = text.size();
    WriteOutputFile(toStdout ? std::string("-") : *command.output, text, console);
    record.status = "converted";
  } catch (const std::exception& e) {
    record.status = "failed";
    record.message = e.what();
    writeReport();
    // What is wrong with a form file is told with its name.
    if (dynamic_cast<const EFormFileError*>(&e) != nullptr)
      throw EFormFileError((fromStdin ? std::string("standard input") : input) + ": " + e.what());
    throw;
  }
  writeReport();
  return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Console& console) {
  try {
    if (!args.empty() && args.front() == "--version") {
      console.out << VersionText();
      return 0;
    }
    CommandLine command = ParseCommandLine(args);
    if (command.help) {
      console.out << HelpText();
      return 0;
    }
    LoadComponentClasses(command);
    return IsBatch(command) ? RunBatch(command, console) : RunSingle(command, console);
  } catch (const UsageError& e) {
    console.err << "quarlin: " << e.what() << "\nTry 'quarlin --help'.\n";
    return 2;
  } catch (const std::bad_alloc&) {
    console.err << "quarlin: Out of memory\n";
    return 1;
  } catch (const std::exception& e) {
    console.err << "quarlin: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace quarlin::cli
