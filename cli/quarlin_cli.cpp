/*
 * Turns the arguments into one command and its outcome into an exit code: the version and the help
 * text are printed from here, a preview goes to RunPreview, and what remains goes to RunForms. All
 * of it runs inside one try block, so the code below reports a failure by throwing, and the kind
 * of exception decides between code 1 and code 2. Results go to console.out and messages to
 * console.err, which keeps a redirected result free of them.
 */
#include "cli/quarlin_cli.h"

#include <new>
#include <ostream>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/preview_command.h"

namespace quarlin::cli {

// The first piece is made a std::string so that each + joins text; two plain literals cannot be
// added.
std::string VersionText() { return std::string("quarlin ") + QUARLIN_VERSION + "\n"; }

// The text is fixed: no option, default or limit in it is taken from the parser, so a change to
// one of them has to be made here as well.
std::string HelpText() {
  return R"(Usage: quarlin
  or:  quarlin convert FILE... [OPTION]...
  or:  quarlin text FILE... [OPTION]...
  or:  quarlin preview FILE [-o OUT.svg|OUT.png]
Without arguments, quarlin starts the desktop app.

convert reads a form file (binary or text; "-" for standard input) and writes a
procedure CreateForm_<form> that builds the form at run time, or a unit around it,
each line ended by CR LF. text writes the form's text lines as the generator reads
them. preview draws the form: each control's box where the form puts it, in a
plain standard look (others as a box with their class and name), and the
components that are not controls in a row below it; as SVG, or as PNG (OUT ends
in .png) painted by the desktop app, which must be installed beside quarlin.

One FILE goes to standard output or to -o OUT. Several FILEs, folders (with -r) or
-d make a batch: each result is written as NAME_rt.pas (text: NAME.txt) beside its
form file, since NAME.pas is the form's own unit, or as NAME.pas under OUTDIR with
the folders below each given folder mirrored. A batch replaces only files it wrote
itself (those that begin with its header comment, or for text with a form's first
line); another file at an output's place fails that form and is left as it is.

Options:
  -o OUT                    write the one result to OUT, replacing it once all is
                            written ("-" and /dev/stdout: standard output; a FIFO
                            or a device is written to as it is, /dev/fd/N as the
                            descriptor was opened)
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
  --max-size SIZE           refuse inputs, and any other file read, larger than
                            SIZE bytes (k, M, G allowed; default 1G)
  --codepage CP             the code page of the forms' 8-bit text: windows-874,
                            windows-932, -936, -949 and -950 (Japanese, Chinese,
                            Korean), windows-1250 to windows-1258 (or 1251,
                            cp1251...), iso-8859-1, iso-8859-15 or utf-8. Without
                            it a text form is read as UTF-8 where it is UTF-8,
                            else in the page its Font.Charset values name, or
                            windows-1252, with a warning; a binary form's 8-bit
                            strings likewise (--compilable gives Free Pascal their
                            characters in the code page). With utf-8, and where a
                            text form is UTF-8 but for some strings, those are
                            read in that other page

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
  --preview                 in a batch, draw each form too, as NAME.svg beside its
                            result (under OUTDIR with -d); an SVG there that
                            quarlin did not draw is left as it is (--force
                            replaces it)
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
half-written output is left behind), 2 usage error, 128 + N stopped by signal N
(130 by SIGINT, 143 by SIGTERM, 141 by SIGPIPE; no half-written output is left
behind either).
)";
}

// The exit code is returned rather than passed to exit, so the caller's main ends the program. An
// empty `paintPng` is allowed: RunPreview then hands a PNG over to the desktop app.
int RunCommandLine(const std::vector<std::string>& args, Console& console,
                   const std::function<std::string(const FormLayout&)>& paintPng) {
  try {
    // Only the first argument counts, and it is looked at before parsing: whatever follows
    // --version is ignored. front() may not be called on an empty vector, hence the test before
    // it.
    if (!args.empty() && args.front() == "--version") {
      console.out << VersionText();
      return 0;
    }
    CommandLine command = ParseCommandLine(args);
    // Reached only when parsing succeeded: arguments the parser refuses end with code 2 even if
    // help was asked for too.
    if (command.help) {
      console.out << HelpText();
      return 0;
    }
    // The unparsed `args` go along because the desktop app, when it has to paint the PNG, is
    // started with them and runs the same command again.
    if (command.command == "preview") return RunPreview(command, args, console, paintPng);
    // Done before RunForms, so that a failure here ends the run before any form is converted.
    LoadComponentClasses(command);
    return RunForms(command, console);
  } catch (const UsageError& e) {
    console.err << "quarlin: " << Shown(e.what()) << "\nTry 'quarlin --help'.\n";
    // Not only parsing ends here: PathChecks::Clash throws a UsageError too, for instance when an
    // output would replace its own input.
    return 2;
  } catch (const std::bad_alloc&) {
    // Stands before the std::exception handler, which would otherwise take it, as handlers are
    // tried in order. The message is a plain literal, so no string has to be built while memory is
    // short.
    console.err << "quarlin: Out of memory\n";
    return 1;
  } catch (const std::exception& e) {
    console.err << "quarlin: " << Shown(e.what()) << "\n";
    return 1;
  }
}

}  // namespace quarlin::cli
