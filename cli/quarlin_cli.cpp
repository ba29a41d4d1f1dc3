#include "cli/quarlin_cli.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <utility>

#include "cli/terminal_prompts.h"
#include "forms/errors.h"
#include "forms/file_access.h"
#include "forms/pas_file.h"
#include "generator/generator.h"

namespace quarlin::cli {

std::string VersionText() { return std::string("quarlin ") + QUARLIN_VERSION + "\n"; }

std::string HelpText() {
  return R"(Usage: quarlin                      start the desktop app
       quarlin convert FILE [options]  turn form text into Pascal source
       quarlin --help | --version

convert reads the form text in FILE ("-" for standard input) and writes a procedure
CreateForm_<form> that builds the form at run time, or a unit around it, each line
ended by CR LF.

Options of convert:
  -o OUT                    write to OUT instead of standard output
  --unit                    write a unit; its uses clause comes from the Pascal file
                            beside FILE (FILE with "pas" for its last three letters)
  --uses PASFILE            take the uses clause from PASFILE instead
  --label NAME              the file name the header comment gives (default: FILE's)
  --strings include|omit|ask   string lists (default include)
  --binary include|omit|ask    binary properties (default include)
  --events comment|assign   event assignments as comments or code (default comment)
  --textheight omit|comment the TextHeight line (default omit)
  --no-showmodal            no ShowModal line at the end
  --no-free                 no Free line at the end

"ask" asks about each property on the terminal: y includes it, n or the end of
input leaves it out.

Exit codes: 0 done, 1 failed (the message is on standard error and no output file
is left behind), 2 usage error.
)";
}

namespace {

struct ConvertArguments {
  std::string input;
  std::optional<std::string> output;
  bool unit = false;
  GenerationOptionValues options;
  std::optional<std::string> label;
  std::optional<std::string> uses;
};

// Walks the arguments of one command; options take their value as the next argument or
// after "=".
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}
  bool Next(std::string& arg) {
    if (index_ >= args_.size()) return false;
    arg = args_[index_++];
    pendingValue_.reset();
    if (arg.rfind("--", 0) == 0) {
      const auto equals = arg.find('=');
      if (equals != std::string::npos) {
        pendingValue_ = arg.substr(equals + 1);
        arg.erase(equals);
      }
    }
    return true;
  }
  std::string Value(const std::string& option) {
    if (pendingValue_) return *std::exchange(pendingValue_, std::nullopt);
    if (index_ >= args_.size()) throw UsageError("option " + option + " needs a value");
    return args_[index_++];
  }
  void NoValue(const std::string& option) const {
    if (pendingValue_) throw UsageError("option " + option + " takes no value");
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t index_ = 0;
  std::optional<std::string> pendingValue_;
};

Inclusion ParseInclusion(const std::string& option, const std::string& value) {
  if (value == "include") return Inclusion::Include;
  if (value == "omit") return Inclusion::Omit;
  if (value == "ask") return Inclusion::Ask;
  throw UsageError("option " + option + " takes include, omit or ask, not '" + value + "'");
}

bool ParsePair(const std::string& option, const std::string& value, const char* first, const char* second) {
  if (value == first) return true;
  if (value == second) return false;
  throw UsageError("option " + option + " takes " + first + " or " + second + ", not '" + value + "'");
}

ConvertArguments ParseConvert(const std::vector<std::string>& args) {
  ConvertArguments parsed;
  std::optional<std::string> input;
  ArgumentReader reader(args);
  std::string arg;
  bool onlyFiles = false;
  while (reader.Next(arg)) {
    if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
      if (input) throw UsageError("convert takes one FILE; '" + arg + "' is one too many");
      input = arg;
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "-o" || arg == "--output") {
      parsed.output = reader.Value(arg);
      if (parsed.output->empty()) throw UsageError("option " + arg + " needs a file name");
    } else if (arg == "--unit") {
      reader.NoValue(arg);
      parsed.unit = true;
    } else if (arg == "--strings") {
      parsed.options.strings = ParseInclusion(arg, reader.Value(arg));
    } else if (arg == "--binary") {
      parsed.options.binary = ParseInclusion(arg, reader.Value(arg));
    } else if (arg == "--events") {
      parsed.options.commentEvents = ParsePair(arg, reader.Value(arg), "comment", "assign");
    } else if (arg == "--textheight") {
      parsed.options.textHeightAsComment = !ParsePair(arg, reader.Value(arg), "omit", "comment");
    } else if (arg == "--no-showmodal") {
      reader.NoValue(arg);
      parsed.options.showModal = false;
    } else if (arg == "--no-free") {
      reader.NoValue(arg);
      parsed.options.freeForm = false;
    } else if (arg == "--label") {
      parsed.label = reader.Value(arg);
    } else if (arg == "--uses") {
      parsed.uses = reader.Value(arg);
    } else {
      throw UsageError("unknown option '" + arg + "' of convert");
    }
  }
  if (!input) throw UsageError("convert needs a FILE (\"-\" for standard input)");
  parsed.input = *input;
  return parsed;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

int Convert(const std::vector<std::string>& args, Console& console) {
  const ConvertArguments a = ParseConvert(args);
  const bool fromStdin = a.input == "-";
  if (a.output && !fromStdin && SameFile(a.input, *a.output))
    throw QuarlinError("the output " + *a.output + " is the input itself; it is left as it is");

  std::string text;
  if (fromStdin) {
    text.assign(std::istreambuf_iterator<char>(console.in), std::istreambuf_iterator<char>());
  } else {
    text = ReadWholeFile(a.input);
  }
  LineList formText;
  formText.Assign(SplitLines(text));
  LineList output;

  // Questions are answered at the terminal; with the form text on standard input, that is the
  // terminal itself rather than standard input.
  TerminalPrompts prompts(fromStdin ? console.terminal : &console.in, console.err);
  Generator generator(formText, output, a.options, prompts);
  generator.SetFormFileLabel(a.label ? *a.label : (fromStdin ? "stdin" : FileNamePart(a.input)));
  if (!fromStdin) generator.SetFormFilePath(a.input);
  if (a.uses) generator.SetUsesFile(*a.uses);
  generator.State().UnitMode = a.unit;
  if (a.unit && fromStdin && !a.uses)
    console.err << "quarlin: warning: the form text comes from standard input, so there is no Pascal file "
                   "beside it; the unit has no uses clause (name one with --uses)\n";
  generator.StartGeneration();

  if (a.output) {
    SavePasFile(*a.output, output);
  } else {
    NameUnit(fromStdin ? generator.State().FormName + ".pas" : a.input, output);
    console.out << JoinLines(output) << std::flush;
    if (!console.out) throw EWriteError();
  }
  return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Console& console) {
  try {
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
      console.out << HelpText();
      return 0;
    }
    if (command == "--version") {
      console.out << VersionText();
      return 0;
    }
    if (command == "convert") {
      for (const auto& arg : rest)
        if (arg == "--help" || arg == "-h") {
          console.out << HelpText();
          return 0;
        }
      return Convert(rest, console);
    }
    throw UsageError("unknown command '" + command + "'");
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
