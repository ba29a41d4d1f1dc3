// The generation driver: the run's start, the skeleton of the procedure (or unit) and its
// closing lines.
#include "generator/generator.h"

#include "generator/uses_import.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {
// The header comment's text after its "{" or "//", up to the file's name.
constexpr std::string_view kHeaderText = "** Runtime Form Creation Procedure - Parsed from ";

// The name list exists only while a run goes on, also when the run ends with an error.
struct NameStackScope {
  GenerationState& state;
  explicit NameStackScope(GenerationState& s) : state(s) {
    state.NameStack = std::make_unique<std::vector<std::string>>();
  }
  ~NameStackScope() { state.NameStack.reset(); }
};
}  // namespace

Generator::Generator(const LineList& formText, LineList& output, const GenerationOptions& options,
                     Prompts& prompts)
    : formText_(formText), output_(output), options_(options), prompts_(prompts) {}

bool Generator::StartGeneration() {
  prompts_.RunStarting();
  NameStackScope names(state_);
  state_.JustClosed = false;
  state_.HexTypePending = true;
  state_.ConstPending = true;
  state_.HexConstCounter = 1;
  state_.LineIndex = 0;
  readerPending_ = true;
  unnamedCounter_ = 0;
  componentCount_ = 0;
  sawAncestorParts_ = false;
  if (output_.Empty()) {
    GenerateSource();
  } else if (prompts_.Ask(questions::SaveChanges()) == Answer::No) {
    output_.Clear();
    GenerateSource();
  } else {
    return false;
  }
  return true;
}

std::size_t Generator::HeaderWordLength(std::string_view line, std::size_t at) {
  auto is = [&](const char* word, std::size_t length) {
    if (line.size() <= at + length || line[at + length] != ' ') return false;
    for (std::size_t i = 0; i < length; ++i)
      if ((line[at + i] | 0x20) != word[i]) return false;
    return true;
  };
  if (is("object", 6)) return 6;
  // The objects an inherited form takes from its ancestor, and the frames placed on it.
  if (is("inherited", 9)) return 9;
  if (is("inline", 6)) return 6;
  return 0;
}

bool Generator::ParseHeader(std::string_view line, Header& header) {
  // The header word as the line's first word, in any letter case; else the first occurrence of
  // "object" anywhere.
  const std::size_t lead = line.find_first_not_of(' ');
  std::size_t word = std::string::npos;
  std::size_t length = lead == std::string::npos ? 0 : HeaderWordLength(line, lead);
  if (length > 0) {
    word = lead;
    if ((line[lead] | 0x20) == 'i') sawAncestorParts_ = true;
  } else {
    word = line.find("object");
    length = 6;
  }
  if (word == std::string::npos) return false;
  const std::size_t nameStart = std::min(word + length + 1, line.size());
  const std::size_t colon = line.find(':', nameStart);
  if (colon == std::string::npos) {
    // A nameless object: "object" and its class.
    header.name.clear();
    header.className = line.substr(nameStart);
  } else {
    header.name = line.substr(nameStart, colon - nameStart);
    header.className = line.substr(std::min(colon + 2, line.size()));
  }
  if (header.name.empty()) {
    // The generated code needs a variable for it; the component keeps its empty name.
    header.name = "Unnamed" + std::to_string(++unnamedCounter_);
    header.nameless = true;
  } else {
    header.nameless = false;
  }
  return true;
}

void Generator::GenerateSource() {
  auto& names = *state_.NameStack;
  Header header;
  if (ParseHeader(formText_.Get(state_.LineIndex), header)) {
    names.push_back(header.name);
    ++state_.LineIndex;
  } else {
    // Text that does not start with a header: the whole of it is translated into the block of
    // a form with a made-up name.
    header.name = "Unnamed" + std::to_string(++unnamedCounter_);
    names.push_back(header.name);
  }
  state_.FormName = header.name;
  const std::string& form = state_.FormName;
  usesNameVariants_ = false;

  if (state_.UnitMode) {
    Append("unit");
    Append("");
    Append("interface");
    Append("");
    // Without a form file path there is no companion file to take the clause from.
    const std::string uses = usesFile_.empty() && !formFilePath_.empty() ? CompanionPath(formFilePath_) : usesFile_;
    const int clause = output_.Count();
    if (!uses.empty()) ImportUses(uses, prompts_, output_);
    usesNameVariants_ = UsesNameVariants(clause);
    Append("");
    Append("Procedure CreateForm_" + form + ";");
    Append("");
    Append("implementation");
    Append("");
  }
  // The file's name stands in a comment: a line break in it would end the comment, and a name
  // that cannot stand in braces gets a comment to the end of the line.
  std::string label = formFileLabel_;
  for (char& c : label)
    if (static_cast<unsigned char>(c) < 32) c = '_';
  if (FitsBraceComment(label)) {
    Append("{" + std::string(kHeaderText) + label + " **}");
  } else {
    Append("//" + std::string(kHeaderText) + label + " **");
  }
  Append("");
  Append("Procedure CreateForm_" + form + ";");
  state_.TypeInsertPos = output_.Count();
  state_.ConstInsertPos = output_.Count();
  Append("Var");
  Append("  " + form + " : TForm;");
  state_.VarInsertPos = output_.Count();
  Append("Begin");
  Append("  " + form + " := TForm.CreateNew(Application);");
  Append("  with " + form + " do begin");
  prompts_.OutputChanged();

  TranslateLines();

  Append("");
  if (options_.IncludeSM()) Append(form + ".Showmodal;");
  if (options_.IncludeFF()) Append(form + ".Free;");
  Append("");
  Append("end;");
  if (state_.UnitMode) {
    Append("");
    Append("end.");
  }
}

bool Generator::UsesNameVariants(int first) const {
  const auto part = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (int i = first; i < output_.Count(); ++i) {
    const std::string line = Lowered(output_.Get(i));
    for (std::size_t at = line.find("variants"); at != std::string::npos; at = line.find("variants", at + 1)) {
      const std::size_t end = at + 8;
      if ((at == 0 || !part(line[at - 1])) && (end == line.size() || (!part(line[end]) && line[end] != '.')))
        return true;
    }
  }
  return false;
}

bool IsHeaderCommentLine(std::string_view line) {
  if (line.starts_with('{')) {
    line.remove_prefix(1);
  } else if (line.starts_with("//")) {
    line.remove_prefix(2);
  } else {
    return false;
  }
  return line.starts_with(kHeaderText);
}

}  // namespace quarlin
