/*
 * Turns the arguments of one run into a CommandLine: the first names the command, the rest are
 * options, inputs and lists of inputs. ParseCommandLine drives an ArgumentReader over them, hands
 * option values to small parsers that accept or throw UsageError, and expands the lists once the
 * loop is over, because reading them needs the final size bound. LoadComponentClasses is a
 * separate, later step on the finished CommandLine, so parsing alone never opens the class table.
 */
#include "cli/arguments.h"

#include <optional>
#include <utility>

#include "files/file_access.h"
#include "files/file_system.h"
#include "readers/code_pages.h"
#include "support/errors.h"

namespace quarlin::cli {

namespace {

// Walks the arguments of one command; long options take their value as the next argument or
// after "=".
class ArgumentReader {
 public:
  // Keeps a reference, not a copy: the vector must outlive the reader.
  explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}
  // Splits "--output=a.pas" into the option "--output" and a pending value "a.pas"; only the first
  // "=" counts, so the value may hold more of them. Short options are never split. A value nobody
  // fetched is dropped here, so it can't leak into the next option.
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
  // The value after "=" goes first, and may be empty, as in "--output="; callers that can't use an
  // empty value must check for it. Otherwise the next argument is consumed whatever it looks like:
  // "-o -q" names a file "-q" and doesn't set quiet.
  std::string Value(const std::string& option) {
    if (pendingValue_) return *std::exchange(pendingValue_, std::nullopt);
    if (index_ >= args_.size()) throw UsageError("option " + option + " needs a value");
    return args_[index_++];
  }
  // Call this for each flag without a value, or "--quiet=yes" would pass with its "yes" silently
  // ignored.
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

// True stands for `first`, false for `second`; the caller maps them to its enum, so the order of
// the two words there matters.
bool ParsePair(const std::string& option, const std::string& value, const char* first, const char* second) {
  if (value == first) return true;
  if (value == second) return false;
  throw UsageError("option " + option + " takes " + first + " or " + second + ", not '" + value + "'");
}

int ParseJobs(const std::string& value) {
  std::size_t used = 0;
  int jobs = 0;
  try {
    jobs = std::stoi(value, &used);
  } catch (const std::exception&) {
    // When stoi throws, `jobs` is still 0, so the range check below refuses even an empty value,
    // where `used` and the size are both 0. Trailing characters are caught by `used`: "8x" stops
    // at 1 of 2.
    used = 0;
  }
  if (used != value.size() || jobs < 1 || jobs > 1024) throw UsageError("option -j takes a number of threads, not '" + value + "'");
  return jobs;
}

// A size in bytes, with an optional k, M or G (of 1024) after the number.
std::size_t ParseSize(const std::string& option, const std::string& value) {
  std::size_t used = 0;
  unsigned long long number = 0;
  try {
    number = std::stoull(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  unsigned shift = 0;
  if (used > 0 && used + 1 == value.size()) {
    const char unit = value.back();
    // 64 marks an unknown unit. `used` then stays one short of the size, and the check below
    // throws before it would shift by 64, which is undefined; keep that comparison ahead of the
    // shift. For "500M", `used` goes from 3 to 4 and the result is 500 << 20 = 524288000.
    shift = unit == 'k' || unit == 'K' ? 10 : unit == 'm' || unit == 'M' ? 20 : unit == 'g' || unit == 'G' ? 30 : 64;
    if (shift < 64) ++used;
  }
  // stoull accepts a minus sign and wraps the number around, hence the test for '-'. The limit is
  // shifted down instead of the number up, so the test itself can't overflow: with G, at most
  // 8589934591 passes.
  if (used == 0 || used != value.size() || value[0] == '-' || number == 0 || number > (~0ull >> 1 >> shift))
    throw UsageError("option " + option + " takes a size in bytes, such as 5000000, 500M or 2G, not '" + value + "'");
  return static_cast<std::size_t>(number << shift);
}

// The inputs an @LIST file names, one a line; empty lines are skipped.
void ReadList(const std::string& list, std::size_t maxSize, std::vector<std::string>& inputs) {
  std::string content;
  try {
    content = Disk().ReadFile(list, maxSize, PathFrom::User);
  } catch (const ETooLargeError& e) {
    // Caught apart from other failures only to add the hint about the option that raises the
    // bound.
    throw UsageError(std::string("cannot read the list of inputs: ") + e.what() + " (--max-size sets the most read)");
  } catch (const std::exception& e) {
    throw UsageError(std::string("cannot read the list of inputs: ") + e.what());
  }
  for (auto& line : SplitLines(content)) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t");
    // Blanks and tabs around a name are cut: "  a.dfm" followed by a tab gives first 2, last 6 and
    // so "a.dfm". The name goes in as it stands, so a line starting with "@" isn't expanded as a
    // further list.
    inputs.push_back(line.substr(first, last - first + 1));
  }
}

}  // namespace

// A repeated option replaces its earlier value, while inputs and lists accumulate in order.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  if (args.empty()) throw UsageError("no command given");
  c.command = args.front();
  if (c.command == "--help" || c.command == "-h" || c.command == "help") {
    c.help = true;
    return c;
  }
  if (c.command != "convert" && c.command != "text" && c.command != "preview") throw UsageError("unknown command '" + c.command + "'");
  const bool convert = c.command == "convert";
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  ArgumentReader reader(rest);
  std::string arg;
  bool onlyInputs = false;
  std::vector<std::size_t> listsAt;  // where each list's inputs go among the others
  // Called before the value is fetched, so a misplaced option is reported as such and not as
  // lacking a value.
  auto convertOnly = [&](const std::string& option) {
    if (!convert) throw UsageError("option " + option + " belongs to convert, not to " + c.command);
  };
  while (reader.Next(arg)) {
    if (onlyInputs || arg == "-" || arg.empty() || arg[0] != '-') {
      if (arg.empty()) throw UsageError("an empty argument names no file; give a form file, or \"-\" for standard input");
      // After "--" a leading "@" is part of a file name; a lone "@" is one anywhere.
      if (!onlyInputs && arg.size() > 1 && arg[0] == '@') {
        c.lists.push_back(arg.substr(1));
        listsAt.push_back(c.inputs.size());
      } else {
        c.inputs.push_back(arg);
      }
    } else if (arg == "--") {
      onlyInputs = true;
    } else if (arg == "--help" || arg == "-h") {
      c.help = true;
    } else if (arg == "-o" || arg == "--output") {
      c.output = reader.Value(arg);
      if (c.output->empty()) throw UsageError("option " + arg + " needs a file name");
    } else if (arg == "-d" || arg == "--output-dir") {
      c.outDir = reader.Value(arg);
      if (c.outDir->empty()) throw UsageError("option " + arg + " needs a folder");
    } else if (arg == "-r" || arg == "--recursive") {
      reader.NoValue(arg);
      c.recursive = true;
    } else if (arg == "-j" || arg == "--jobs") {
      c.jobs = ParseJobs(reader.Value(arg));
    } else if (arg.size() > 2 && arg.rfind("-j", 0) == 0 && arg[2] != '-') {
      // The attached form, "-j8". "-j-1" doesn't get here and ends as an unknown option.
      c.jobs = ParseJobs(arg.substr(2));
    } else if (arg == "--keep-going" || arg == "-k") {
      reader.NoValue(arg);
      c.keepGoing = true;
    } else if (arg == "--quiet" || arg == "-q") {
      reader.NoValue(arg);
      c.quiet = true;
    } else if (arg == "--report") {
      c.report = reader.Value(arg);
      if (c.report->empty()) throw UsageError("option --report needs a file name");
    } else if (arg == "--force" || arg == "-f") {
      reader.NoValue(arg);
      c.force = true;
    } else if (arg == "--max-size") {
      c.maxSize = ParseSize(arg, reader.Value(arg));
    } else if (arg == "--codepage") {
      const std::string name = reader.Value(arg);
      c.settings.reading.codePage = FindCodePage(name);
      if (c.settings.reading.codePage == nullptr) {
        std::string known;
        for (const auto page : CodePageNames()) known += (known.empty() ? "" : ", ") + std::string(page);
        throw UsageError("unknown code page '" + name + "'; known are " + known);
      }
    } else if (arg == "--preview") {
      convertOnly(arg);
      reader.NoValue(arg);
      c.preview = true;
    } else if (arg == "--unit") {
      convertOnly(arg);
      reader.NoValue(arg);
      c.settings.mode = Mode::Unit;
    } else if (arg == "--strings") {
      convertOnly(arg);
      c.settings.strings = ParseInclusion(arg, reader.Value(arg));
    } else if (arg == "--binary") {
      convertOnly(arg);
      c.settings.binary = ParseInclusion(arg, reader.Value(arg));
    } else if (arg == "--events") {
      convertOnly(arg);
      c.settings.events = ParsePair(arg, reader.Value(arg), "comment", "assign") ? Events::Comment : Events::Assign;
    } else if (arg == "--textheight") {
      convertOnly(arg);
      c.settings.textHeight = ParsePair(arg, reader.Value(arg), "omit", "comment") ? TextHeight::Omit : TextHeight::Comment;
    } else if (arg == "--no-showmodal") {
      convertOnly(arg);
      reader.NoValue(arg);
      c.settings.showModal = false;
    } else if (arg == "--no-free") {
      convertOnly(arg);
      reader.NoValue(arg);
      c.settings.freeForm = false;
    } else if (arg == "--compilable") {
      convertOnly(arg);
      reader.NoValue(arg);
      c.settings.compilable = true;
    } else if (arg == "--classes") {
      convertOnly(arg);
      c.classes = reader.Value(arg);
      if (c.classes->empty()) throw UsageError("option --classes needs a file name");
    } else if (arg == "--label") {
      convertOnly(arg);
      c.settings.label = reader.Value(arg);
    } else if (arg == "--uses") {
      convertOnly(arg);
      c.settings.usesFile = reader.Value(arg);
      if (c.settings.usesFile.empty()) throw UsageError("option --uses needs a file name");
    } else {
      throw UsageError("unknown option '" + arg + "' of " + c.command);
    }
  }
  // Help needs no input and reads no list, but a bad option anywhere on the line has already
  // thrown.
  if (c.help) return c;
  // The companion file is read within the same bound as the forms.
  c.settings.usesLimit = c.maxSize;
  // The lists are read once every option is known, --max-size too; their inputs go where the
  // list stood among the others.
  for (std::size_t k = c.lists.size(); k-- > 0;) {
    // Going from the last list to the first keeps the earlier positions valid. For "a @x b @y" the
    // inputs are a, b and the positions 1, 2: y's names go in at 2, then x's at 1. Adjacent lists
    // share a position and still come out in order.
    std::vector<std::string> listed;
    ReadList(c.lists[k], c.maxSize, listed);
    c.inputs.insert(c.inputs.begin() + static_cast<std::ptrdiff_t>(listsAt[k]), listed.begin(), listed.end());
  }
  // Also reached when the lists given held nothing but blank lines.
  if (c.inputs.empty()) throw UsageError(c.command + " needs a FILE (\"-\" for standard input)");
  return c;
}

void LoadComponentClasses(CommandLine& command) {
  if (!command.classes) return;
  auto classes = std::make_shared<ComponentClasses>();
  std::string table;
  try {
    table = Disk().ReadFile(*command.classes, command.maxSize, PathFrom::User);
  } catch (const ETooLargeError& e) {
    // Rethrown as the same type, so callers can still tell it from other failures, which pass
    // through unchanged.
    throw ETooLargeError(std::string(e.what()) + " (--max-size sets the most read)");
  }
  classes->Add(table, *command.classes);
  // Set only after the table was added without an exception; until then the settings stay as they
  // were.
  command.settings.classes = std::move(classes);
}

}  // namespace quarlin::cli
