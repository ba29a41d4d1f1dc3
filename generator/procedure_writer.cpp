#include "generator/procedure_writer.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "generator/binary_data.h"
#include "generator/pascal_text.h"
#include "support/elastra.h"
#include "support/errors.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {
// The list's owner on the component, from the path of the property line that opens the list: the
// path before ".Strings" (Sub.Lines for Sub.Lines.Strings), else the path up to its first ".".
// Its items are indented two blanks deeper than the line.
std::string ListPrefix(const PropertyLine& opening, std::size_t& indentation) {
  const std::string_view line = opening.line;
  const std::size_t lead = line.find_first_not_of(" \r");
  indentation = lead == std::string_view::npos ? line.size() : lead;
  std::string path;
  for (std::size_t i = indentation; i < opening.equals; ++i)
    if (line[i] != ' ' && line[i] != '\r') path += line[i];
  constexpr std::string_view kStrings = ".Strings";
  if (path.size() > kStrings.size() && path.ends_with(kStrings)) return path.substr(0, path.size() - kStrings.size());
  return path.substr(0, path.find('.'));
}

QuarlinError BrokenValue(int start) {
  return QuarlinError("The value that begins on line " + std::to_string(start + 1) + " of the form text never ends");
}
}  // namespace

ProcedureWriter::ProcedureWriter(const FormModel& model, const Settings& settings, Prompts& prompts,
                                 Sections& sections, RunRecord& record)
    : model_(model),
      settings_(settings),
      prompts_(prompts),
      sections_(sections),
      body_(sections[SectionName::Body]),
      record_(record),
      open_{0},
      names_{model.Components().front().CodeName()} {}

void ProcedureWriter::WriteBody() {
  WriteElements(0, model_.Elements().size());
  Finish();
}

void ProcedureWriter::WriteElements(std::size_t begin, std::size_t end) {
  const auto& elements = model_.Elements();
  if (begin == 0) FormOpened();
  for (std::size_t k = begin; k < end; ++k) {
    const Element& element = elements[k];
    line_ = element.line;
    switch (element.kind) {
      case ElementKind::Property: {
        // The assignment is the pending line when the value that begins on it is read next.
        const bool claimed = k + 1 < elements.size() && elements[k + 1].kind == ElementKind::BlockOpen &&
                             elements[k + 1].first == element.line;
        Property(element, claimed);
        break;
      }
      case ElementKind::PropertyInBinary:
        justClosed_ = false;
        break;
      case ElementKind::Collection:
      case ElementKind::EmptyCollection: {
        justClosed_ = false;
        const PropertyLine property = model_.PropertyOf(element);
        NoteOtherForm(property, element.line);
        // The path is what stands before the " = <" or " = <>" that ends the line.
        const std::string_view text = property.Text();
        const bool opens = element.kind == ElementKind::Collection;
        const std::string_view path = text.substr(0, text.find_last_not_of(' ', text.size() - (opens ? 4 : 5)) + 1);
        // Reading a collection replaces its items, those its owner made for itself too (the
        // keystrokes of an editor); added to in code, they would stay.
        CollectionOpened(path, !opens);
        if (opens) collections_.push_back(path);
        assignedLine_ = -1;
        break;
      }
      case ElementKind::ItemOpen: {
        sections_.KeepPending();
        std::string& line = body_.Text();
        line.append(4 + 2 * (element.depth - 1u), ' ');
        line += "with ";
        line += AddedItem(collections_.back());
        line += " do begin";
        body_.End();
        SetItemDepth(element.depth);
        assignedLine_ = -1;
        ItemOpened();
        break;
      }
      case ElementKind::ItemEnd:
        sections_.KeepPending();
        body_.Text().append(4 + 2 * element.depth, ' ');
        body_.Text() += "end;";
        body_.End();
        assignedLine_ = -1;
        if (element.flag) {
          CollectionClosed();
          collections_.pop_back();
          SetItemDepth(collections_.size());
        }
        break;
      case ElementKind::BlockOpen:
        valueStart_ = element.first;
        valueHasLine_ = element.first >= 0 && element.first == assignedLine_;
        if (!valueHasLine_) sections_.KeepPending();
        break;
      case ElementKind::ListEnd:
        EndValue(element, true);
        break;
      case ElementKind::BinaryEnd:
        EndValue(element, false);
        break;
      case ElementKind::NestedListEnd:
        // A list or binary data among the items has no add call to become: the whole property
        // is left out.
        if (valueHasLine_) sections_.DropPending();
        Notice("the list on line " + std::to_string(valueStart_ + 1) +
               " of the form text holds lists or binary values, which no add call can take; it is left out");
        assignedLine_ = -1;
        valueStart_ = -1;
        valueHasLine_ = false;
        break;
      case ElementKind::Object:
        if (!justClosed_) {
          WriteHeld();
          Write("    end;");
          WriteAfterBlock();
        }
        justClosed_ = false;
        assignedLine_ = -1;
        if (element.first >= 0) CreateComponent(element.first);
        break;
      case ElementKind::End:
        if (!justClosed_) {
          WriteHeld();
          Write("    end;");
          WriteAfterBlock();
        }
        justClosed_ = true;
        assignedLine_ = -1;
        if (names_.size() > 1) {
          names_.pop_back();
          open_.pop_back();
        }
        break;
    }
  }
}

void ProcedureWriter::Finish() {
  // A list or binary value still open here was cut off: what was written for its first line
  // would break the code after it.
  if (model_.ValueOpenAtEnd() && valueHasLine_) throw BrokenValue(valueStart_);
  WriteFinal();
  for (const std::string& line : deferred_) Write(line);
}

void ProcedureWriter::WritePart(std::size_t begin, std::size_t end, bool first, int firstConstant) {
  if (!first) {
    justClosed_ = true;
    hexConstCounter_ = firstConstant;
  }
  WriteElements(begin, end);
}

ProcedureWriter::PartEnd ProcedureWriter::EndOfPart() const {
  return {BetweenChildren(), hexConstCounter_, !hexTypePending_, !readerPending_, &onceNotices_};
}

bool ProcedureWriter::BetweenChildren() const {
  return open_.size() == 1 && collections_.empty() && justClosed_ && assignedLine_ == -1 && valueStart_ == -1 &&
         !valueHasLine_ && !sections_.HasPending() && indent_.size() == 4 && !Holding();
}

void ProcedureWriter::TakeFinalsOf(ProcedureWriter& before) {
  deferred_.insert(deferred_.begin(), std::make_move_iterator(before.deferred_.begin()),
                   std::make_move_iterator(before.deferred_.end()));
  before.deferred_.clear();
}

void ProcedureWriter::Notice(std::string text, std::string once) {
  if (!once.empty()) onceNotices_.emplace_back(record_.notices.size(), std::move(once));
  record_.notices.push_back(std::move(text));
}

void ProcedureWriter::Property(const Element& element, bool claimed) {
  justClosed_ = false;
  const PropertyLine property = model_.PropertyOf(element);
  assigned_ = property;
  NoteOtherForm(property, element.line);
  bool event = EventProperty(property);
  std::string rewritten;
  if (collections_.empty() ? OwnProperty(property, rewritten, event) : OwnItemProperty(property, event)) {
    assignedLine_ = -1;
    return;
  }
  const PropertyLine assigned = rewritten.empty() ? property : SplitPropertyLine(rewritten);
  const std::string_view text = assigned.Text();
  const std::size_t equals = assigned.equals - assigned.lead;
  // A reference to a component created further down is assigned once all exist (events
  // written as comments are left where they are).
  if (collections_.empty() && !(event && settings_.events == Events::Comment) &&
      DeferForwardReference(assigned, element.line)) {
    assignedLine_ = -1;
    return;
  }
  bool written = false;
  if (claimed) {
    std::string assignment;
    written = Assignment(text, event, assignment, equals);
    if (written) sections_.SetPending(std::move(assignment));
  } else {
    sections_.KeepPending();
    written = Assignment(text, event, body_.Text(), equals);
    if (written) body_.End();
  }
  assignedLine_ = written ? element.line : -1;
}

bool ProcedureWriter::Assignment(std::string_view text, bool event, std::string& out, std::size_t equals) {
  // The text with ":" inserted before its first "=", so that Left = 8 reads Left := 8.
  if (equals == std::string_view::npos) equals = text.find('=');
  const bool textHeight = text.starts_with("TextHeight ");
  if (textHeight && settings_.textHeight == TextHeight::Omit) return false;
  const bool comment = textHeight || ((event || text.starts_with("On")) && settings_.events == Events::Comment);
  // No real event or text height holds a brace or "(*"; a text that does is commented out to
  // the end of its line, where nothing can end the comment early.
  const bool lineComment = comment && !FitsBraceComment(text);
  out += indent_;
  if (comment) out += lineComment ? "// " : "{ ";
  out.append(text.substr(0, equals));
  out += ':';
  if (comment) out.append(text.substr(equals));
  else AppendValue(out, text, equals);
  out += !comment || lineComment ? ";" : "; }";
  return true;
}

void ProcedureWriter::CreateComponent(int index) {
  const Component& component = model_.Components()[static_cast<std::size_t>(index)];
  if (component.word == HeaderWord::Inherited || component.word == HeaderWord::Inline) record_.sawAncestorParts = true;
  names_.push_back(component.CodeName());
  open_.push_back(index);
  ++record_.componentCount;
  Section& declarations = sections_[SectionName::Declarations];
  std::string& declaration = declarations.Text();
  declaration += "  ";
  declaration += names_.back();
  declaration += " : ";
  declaration += component.className;
  declaration += ';';
  declarations.End();
  OpenComponent(index, names_.back());
}

void ProcedureWriter::EndValue(const Element& element, bool list) {
  if (valueHasLine_) {
    // Lines written since (a header or an end line inside the value) would be lost.
    if (valueStart_ != assignedLine_) throw BrokenValue(valueStart_);
    if (list) StringList(valueStart_, element.line);
    else Binary(valueStart_, element.line);
  }
  assignedLine_ = -1;
  valueStart_ = -1;
  valueHasLine_ = false;
}

bool ProcedureWriter::Include(Inclusion inclusion, Message (*question)(const std::string& object), int first) {
  // Left out, or declined: the property's line goes, and nothing takes its place. The question
  // names the object whose properties are being written, with the code as it stands in view, and
  // carries the line of the form text that opens the value.
  bool include = inclusion != Inclusion::Omit;
  if (inclusion == Inclusion::Ask) {
    sections_.Show();
    Message message = question(OwnerName());
    message.formLine = first;
    include = prompts_.Ask(message) == Answer::Ok;
  }
  if (!include) sections_.DropPending();
  return include;
}

std::string_view ProcedureWriter::ListItem(int k, int last, std::size_t indentation) const {
  // The form text indents a list's items two blanks deeper than its property line.
  const std::string_view line = model_.Line(k);
  std::string_view text = line.size() > indentation + 2 ? line.substr(indentation + 2) : std::string_view();
  if (k == last && !text.empty() && text.back() == ')') text.remove_suffix(1);
  return text;
}

void ProcedureWriter::StringList(int first, int last) {
  if (!Include(settings_.strings, questions::IncludeString, first)) return;
  std::size_t indentation = 0;
  const std::string prefix = ListPrefix(assigned_, indentation);
  sections_.DropPending();
  WriteListItems(prefix, first, last, indentation);
}

void ProcedureWriter::WriteListItems(const std::string& prefix, int first, int last, std::size_t indentation) {
  for (int k = first + 1; k <= last; ++k) {
    std::string& line = body_.Text();
    line += indent_;
    line += prefix;
    line += ".add(";
    line += ListItem(k, last, indentation);
    line += ");";
    body_.End();
  }
}

void ProcedureWriter::Binary(int first, int last) {
  if (!Include(settings_.binary, questions::IncludeBinary, first)) return;
  if (hexTypePending_) {
    // THex, HexToStream, MStream and "const" are written once, at the first binary data
    // included.
    WriteHexType(sections_[SectionName::TypeHead]);
    sections_[SectionName::TypeEnd].Add("");
    WriteHexToStream(sections_[SectionName::HexFunction]);
    sections_[SectionName::VarStream].Add("  MStream : TMemoryStream;");
    sections_[SectionName::Const].Add("const");
    hexTypePending_ = false;
  }
  std::size_t indentation = 0;
  const std::string_view opening = assigned_.line;
  const std::string path = BinaryPath(assigned_, indentation);
  const bool streamed = Streamed(path);
  if (streamed && readerPending_) {
    WriteReadBinaryProperty(sections_[SectionName::Reader]);
    readerPending_ = false;
  }
  // The constant is named after the path without its dots, so that it is an identifier.
  std::string name;
  for (const char c : path)
    if (c != '.') name += c;
  name += std::to_string(hexConstCounter_++);
  Section& constants = sections_[SectionName::Const];
  constants.Add("  " + name + ": T" + name + " = (");

  digits_.clear();
  CollectHexDigits(model_, first, last, digits_);
  // What LoadFromStream does not expect in front of the image: a bitmap's stored data starts
  // with its own 4-byte length, a picture's with its graphic's class name. Data shorter than
  // them fails as deleting past the last digit does.
  const std::size_t skipped = streamed ? 0 : static_cast<std::size_t>(LeadingDigits(digits_.data(), digits_.size()));
  if (skipped > digits_.size()) throw EElastraDelError();
  const std::string_view digits = std::string_view(digits_).substr(skipped);
  WriteHexConstant(digits, constants);
  const std::size_t elements = (digits.size() + 1) / 2;
  sections_[SectionName::ArrayTypes].Add("  T" + name + " = array[0.." + std::to_string(static_cast<long long>(elements) - 1) +
                                  "] of THex;");

  sections_.DropPending();
  if (streamed) {
    Write(indent_ + "ReadBinaryProperty(" + OwnerName() + ", '" + path + "', HextoStream(" + name + "));");
    Write(indent_ + "MStream.Free;");
    return;
  }
  std::string loading = indent_ + std::string(opening.substr(std::min(indentation, opening.size())));
  const std::size_t equals = loading.find('=');
  if (equals != std::string::npos) loading.erase(equals == 0 ? 0 : equals - 1);
  const std::size_t data = loading.find(".Data");
  if (data != std::string::npos) loading.erase(data, 5);
  loading += ".LoadFromStream(HextoStream(" + name + "));";
  Write(loading);
  Write(indent_ + "MStream.Free;");
}

bool ProcedureWriter::DeferForwardReference(const PropertyLine& property, int line) {
  // A name, up to the line's end.
  if (property.Kind() != ValueKind::Name) return false;
  const std::string_view value = property.RawValue();
  for (const char c : value)
    if (!IdentifierChar(c)) return false;
  // The component does not exist yet where the line stands.
  if (model_.HeaderLineOf(value) <= line) return false;
  deferred_.push_back("  " + OwnerName() + "." + std::string(property.Path()) + " := " + std::string(value) + ";");
  return true;
}

void ProcedureWriter::NoteOtherForm(const PropertyLine& property, int line) {
  // A value naming a component of another form or data module (DataSource =
  // MastData.ItemsSource) is right inside its project, but the procedure compiles only where
  // the unit that declares that form is used: told once a run for each.
  if (property.Kind() != ValueKind::Name) return;
  const std::string_view value = property.Value();
  const std::size_t dot = value.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == value.size()) return;
  bool afterDot = true;
  for (const char c : value.substr(dot + 1)) {
    if (c == '.' ? afterDot : !IdentifierChar(c)) return;
    afterDot = c == '.';
  }
  if (afterDot) return;
  const std::string_view form = value.substr(0, dot);
  for (const char c : form)
    if (!IdentifierChar(c)) return;
  // A component of this form, its subcomponents, and the root as a Lazarus form file names it.
  if (SameText(form, "owner") || SameText(form, "self") || model_.HeaderLineOf(form) >= 0) return;
  const std::string lowered = Lowered(form);
  if (std::find(otherForms_.begin(), otherForms_.end(), lowered) != otherForms_.end()) return;
  otherForms_.push_back(lowered);
  const std::string_view path = property.Path();
  Notice("refers to another form: " + std::string(form) + " (" + std::string(path) + " = " + std::string(value) +
             " on line " + std::to_string(line + 1) + " of the form text); the procedure compiles where the unit "
             "that declares " + std::string(form) + " is used",
         "form " + lowered);
}

}  // namespace quarlin
