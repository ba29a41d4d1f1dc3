// The line translation loop: property lines become assignments in the current with-block,
// object lines open a component's block, end lines close blocks, and multi-line values are
// handed over whole once their last line is reached.
#include <algorithm>
#include <string>

#include "support/errors.h"
#include "generator/generator.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {
bool EndsWith(std::string_view text, char last) { return !text.empty() && text.back() == last; }
bool IdentifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

void Generator::FindHeaders() {
  std::vector<std::pair<std::string, int>> headers;
  for (int i = 0; i < formText_.Count(); ++i) {
    const std::string_view line = formText_.Get(i);
    const std::size_t lead = line.find_first_not_of(' ');
    if (lead == std::string::npos || line.find('=') != std::string::npos) continue;
    const std::size_t word = HeaderWordLength(line, lead);
    if (word == 0) continue;
    const std::size_t nameStart = lead + word + 1;
    const std::size_t colon = line.find(':', nameStart);
    if (colon != std::string::npos && colon > nameStart)
      headers.emplace_back(Lowered(std::string_view(line).substr(nameStart, colon - nameStart)), i);
  }
  // Most values that look like names are not (alClient, True, clBtnFace): a bit per hash of
  // the names, sixteen bits a name, turns nearly all of them away before the table is asked,
  // whose size would otherwise make every question a trip to memory on large forms.
  std::size_t bits = 1024;
  while (bits < 16 * headers.size()) bits *= 2;
  headerFilter_.assign(bits / 64, 0);
  headerLines_.clear();
  headerLines_.reserve(headers.size());
  for (auto& [name, line] : headers) {
    const std::size_t bit = std::hash<std::string>{}(name) & (bits - 1);
    headerFilter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    headerLines_.emplace(std::move(name), line);
  }
}

bool Generator::DeferForwardReference(std::string_view text, const std::string& owner, int line) {
  const std::size_t equals = text.find('=');
  std::string_view value = text.substr(equals + 1);
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
  if (value.empty() || (value[0] >= '0' && value[0] <= '9')) return false;
  for (const char c : value)
    if (!IdentifierChar(c)) return false;
  const std::string lowered = Lowered(value);
  const std::size_t bit = std::hash<std::string>{}(lowered) & (headerFilter_.size() * 64 - 1);
  if (!(headerFilter_[bit / 64] >> (bit % 64) & 1)) return false;
  const auto header = headerLines_.find(lowered);
  if (header == headerLines_.end() || header->second <= line) return false;
  std::string_view path = text.substr(0, equals);
  path.remove_suffix(path.size() - (path.find_last_not_of(' ') + 1));
  deferred_.push_back("  " + owner + "." + std::string(path) + " := " + std::string(value) + ";");
  return true;
}

void Generator::NoteOtherForm(std::string_view text, int line) {
  const std::size_t equals = text.find('=');
  std::string_view value = text.substr(equals + 1);
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
  value.remove_suffix(value.size() - (value.find_last_not_of(' ') + 1));
  const std::size_t dot = value.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == value.size() || (value[0] >= '0' && value[0] <= '9'))
    return;
  bool afterDot = true;
  for (const char c : value.substr(dot + 1)) {
    if (c == '.' ? afterDot : !IdentifierChar(c)) return;
    afterDot = c == '.';
  }
  if (afterDot) return;
  const std::string_view form = value.substr(0, dot);
  for (const char c : form)
    if (!IdentifierChar(c)) return;
  const std::string lowered = Lowered(form);
  // A component of this form, its subcomponents, and the root as a Lazarus form file names it.
  if (lowered == "owner" || lowered == "self" || headerLines_.count(lowered)) return;
  if (std::find(otherForms_.begin(), otherForms_.end(), lowered) != otherForms_.end()) return;
  otherForms_.push_back(lowered);
  std::string_view path = text.substr(0, equals);
  path.remove_suffix(path.size() - (path.find_last_not_of(' ') + 1));
  notices_.push_back("refers to another form: " + std::string(form) + " (" + std::string(path) + " = " +
                     std::string(value) + " on line " + std::to_string(line + 1) +
                     " of the form text); the procedure compiles where the unit that declares " + std::string(form) +
                     " is used");
}

bool Generator::FitsBraceComment(std::string_view text) {
  // A "}" ends a brace comment early under every compiler, and the rest of the text becomes
  // code. Free Pascal's own modes (fpc, and objfpc, which Lazarus uses) nest brace comments: a
  // "{" leaves the comment open past its "}", and a "}" on a later line ends it there, the rest
  // of that line compiled. Delphi and Free Pascal's delphi and tp modes nest nothing. Inside
  // braces "(*" opens nothing in any of them ("(* *)" nests only in itself, and in the fpc
  // modes alone), but a text holding it is no event or text height either, and a line comment
  // leaves it nothing to open whatever reads the line.
  return text.find_first_of("{}") == std::string_view::npos && text.find("(*") == std::string_view::npos;
}

void Generator::NeedsVariants() {
  if (variantsTold_ || usesNameVariants_) return;
  variantsTold_ = true;
  notices_.push_back("Null, the value on line " + std::to_string(state_.LineIndex + 1) +
                     " of the form text, is declared in the unit Variants: the code compiles where the uses "
                     "clause names Variants");
}

bool Generator::AppendAssignment(std::string_view text, bool event) {
  // The text with ":" inserted before its first "=", so that Left = 8 reads Left := 8.
  const std::size_t equals = text.find('=');
  const bool textHeight = text.rfind("TextHeight ", 0) == 0;
  if (textHeight && !options_.IncludeTH()) return false;
  const bool comment = textHeight || ((event || text.rfind("On", 0) == 0) && options_.Comment1());
  // No real event or text height holds a brace or "(*"; a text that does is commented out to
  // the end of its line, where nothing can end the comment early.
  const bool lineComment = comment && !FitsBraceComment(text);
  std::string line;
  line.reserve(text.size() + 12);
  line += statementIndent_;
  if (comment) line += lineComment ? "// " : "{ ";
  line.append(text.substr(0, equals));
  line += ':';
  if (!comment && options_.Compilable1()) {
    line += "= ";
    const std::string_view value = text.substr(std::min(text.find_first_not_of(' ', equals + 1), text.size()));
    if (value == "Null") NeedsVariants();
    line += ForBothCompilers(value);
  } else {
    line.append(text.substr(equals));
  }
  line += !comment || lineComment ? ";" : "; }";
  Append(std::move(line));
  return true;
}

void Generator::TranslateLines() {
  bool strBlockOpen = false;
  bool binBlockOpen = false;
  int blockStart = -1;
  // The form text line whose assignment is the right pane's last line, or -1. A block is handed
  // over only when it is the one its value opened on, so that nothing else is ever replaced.
  int assignedLine = -1;
  auto& names = *state_.NameStack;
  // The collections open around the current line, innermost last: a property line ending with
  // " = <" opens one; its items ("item" ... "end") become with-blocks on the collection's Add,
  // and "end>" ends the last item and the collection. Their lines are neither object nor end
  // lines.
  struct Collection {
    std::string path;
    bool inItem = false;
  };
  std::vector<Collection> collections;
  SetItemDepth(0);
  FindHeaders();
  formInfo_ = ComponentInfo();
  openComponents_.assign(1, &formInfo_);
  components_.clear();
  tabOrders_.clear();
  itemIndexes_.clear();
  heldLines_.clear();
  if (options_.Compilable1()) SurveyComponents();
  deferred_.clear();
  notices_.clear();
  variantsTold_ = false;
  otherForms_.clear();

  // The value being collected began on a property line whose assignment was written; that
  // line must be replaced when the value ends.
  bool blockHasLine = false;
  // In a list: how many lists inside it are open, and whether any list or binary value stood
  // among its items.
  int listDepth = 0;
  bool listNested = false;
  auto openBlock = [&](int start) {
    blockStart = start;
    blockHasLine = start >= 0 && start == assignedLine;
    listDepth = 0;
    listNested = false;
  };
  auto brokenValue = [&] {
    return QuarlinError("The value that begins on line " + std::to_string(blockStart + 1) +
                        " of the form text never ends");
  };
  auto endBlock = [&](int kind) {
    if (blockHasLine) {
      // Lines written since (a header or an end line inside the value) would be lost.
      if (blockStart != assignedLine) throw brokenValue();
      TranslateBlock(blockStart, state_.LineIndex, kind);
    }
    assignedLine = -1;
    blockStart = -1;
    blockHasLine = false;
  };

  for (; state_.LineIndex < formText_.Count(); ++state_.LineIndex) {
    const std::string_view line = formText_.Get(state_.LineIndex);

    if (strBlockOpen) {
      // Every line of a list is an item, whatever it holds ("=", only #codes), up to the one
      // whose ")" closes the list. A list among the items opens a level that its own ")"
      // closes; it, or a binary value among them, has no add call to become, and the whole
      // property is left out.
      const std::size_t lead = line.find_first_not_of(' ');
      if (lead != std::string::npos && (line[lead] == '(' || line[lead] == '{')) listNested = true;
      if (lead != std::string::npos && line[lead] == '(') ++listDepth;
      for (std::size_t i = line.size(); i > 0 && line[i - 1] == ')'; --i) --listDepth;
      if (listDepth < 0) {
        if (!listNested) {
          endBlock(1);
        } else {
          if (blockHasLine) output_.Delete(output_.Count() - 1);
          notices_.push_back("the list on line " + std::to_string(blockStart + 1) +
                             " of the form text holds lists or binary values, which no add call can take; it is "
                             "left out");
          assignedLine = -1;
          blockStart = -1;
          blockHasLine = false;
        }
        strBlockOpen = false;
      }
      continue;
    }

    if (!collections.empty() && !binBlockOpen) {
      const std::size_t lead = line.find_first_not_of(' ');
      const std::string_view word = lead == std::string::npos ? std::string_view() : std::string_view(line).substr(lead);
      Collection& open = collections.back();
      const std::size_t depth = collections.size();
      if (!open.inItem && (word == "item" || word.rfind("item [", 0) == 0)) {
        Append(std::string(4 + 2 * (depth - 1), ' ') + "with " + open.path + ".Add do begin");
        open.inItem = true;
        SetItemDepth(depth);
        assignedLine = -1;
        continue;
      }
      if (open.inItem && (word == "end" || word == "end>")) {
        Append(std::string(4 + 2 * depth, ' ') + "end;");
        open.inItem = false;
        assignedLine = -1;
        if (word == "end>") {
          collections.pop_back();
          SetItemDepth(collections.size());
        }
        continue;
      }
    }

    if (line.find('=') != std::string::npos) {
      state_.JustClosed = false;
      if (binBlockOpen) continue;
      std::string_view text = std::string_view(line).substr(line.find_first_not_of(' '));
      NoteOtherForm(text, state_.LineIndex);
      const bool opensCollection = text.size() >= 3 && text.substr(text.size() - 3) == "= <";
      const bool emptyCollection = text.size() >= 4 && text.substr(text.size() - 4) == "= <>";
      if (opensCollection || emptyCollection) {
        const std::string path(text.substr(0, text.find_last_not_of(' ', text.size() - (opensCollection ? 4 : 5)) + 1));
        // Reading a collection replaces its items, those its owner made for itself too (the
        // keystrokes of an editor); added to in code, they would stay.
        if (options_.Compilable1()) Append(statementIndent_ + path + ".Clear;");
        if (opensCollection) collections.push_back({path, false});
        assignedLine = -1;
        continue;
      }
      bool event = text.rfind("On", 0) == 0;
      std::string rewritten;
      if (collections.empty() && options_.Compilable1()) {
        const Rewrite rewrite = CompilableRewrite(text, rewritten);
        if (rewrite == Rewrite::DelphiOnly && !EndsWith(line, '(') && !EndsWith(line, '{')) {
          Append(statementIndent_ + "{$IFNDEF FPC} " + rewritten + " {$ENDIF}");
          assignedLine = -1;
          continue;
        }
        if (rewrite == Rewrite::TabOrder) {
          // Set in form order, a TabOrder above the number of siblings that exist so far would
          // be cut down; set in rising order once all exist, each stays as given.
          tabOrders_.emplace_back(std::stoll(rewritten), "  " + names.back() + ".TabOrder := " + rewritten + ";");
          assignedLine = -1;
          continue;
        }
        if (rewrite == Rewrite::ItemIndex) {
          itemIndexes_.push_back("  " + names.back() + ".ItemIndex := " + rewritten + ";");
          assignedLine = -1;
          continue;
        }
        if (rewrite == Rewrite::Hold) {
          AppendAssignment(rewritten);
          heldLines_.emplace_back(output_.Get(output_.Count() - 1));
          output_.Delete(output_.Count() - 1);
          assignedLine = -1;
          continue;
        }
        if (rewrite != Rewrite::Keep) {
          // Left out, with the items or data of a value that begins here.
          assignedLine = -1;
          if (EndsWith(line, '(')) {
            strBlockOpen = true;
            openBlock(state_.LineIndex);
          }
          continue;
        }
        text = rewritten;
        event = event || EventPath(text.substr(0, text.find('=')));
      }
      // A reference to a component created further down is assigned once all exist (events
      // written as comments are left where they are).
      if (collections.empty() && !(event && options_.Comment1()) &&
          DeferForwardReference(text, names.back(), state_.LineIndex)) {
        assignedLine = -1;
        continue;
      }
      assignedLine = AppendAssignment(text, event) ? state_.LineIndex : -1;
      if (EndsWith(line, '(')) {
        strBlockOpen = true;
        openBlock(state_.LineIndex);
      }
      continue;
    }

    // The leading blanks, and the first six other characters of the line.
    int leadBlanks = 0;
    std::string firstWord;
    bool inLead = true;
    for (std::size_t i = 0; i < line.size() && firstWord.size() < 6; ++i) {
      const char c = line[i];
      if (c == ' ' || c == '\r') {
        if (inLead) ++leadBlanks;
      } else {
        inLead = false;
        firstWord += c;
      }
    }
    const auto at = static_cast<std::size_t>(leadBlanks);
    const bool objectLine = (firstWord.size() == 6 && SameText(firstWord, "object") &&
                             line.size() > at + 6 && line[at + 6] == ' ') ||
                            (firstWord.size() == 6 && Lower(firstWord[0]) == 'i' && HeaderWordLength(line, at) > 0);
    const bool endLine = !objectLine && firstWord.size() >= 3 && SameText(std::string_view(firstWord).substr(0, 3), "end") &&
                         line.size() < at + 4;

    if (!objectLine && !endLine) {
      if (line.find('\'') != std::string::npos) {
        if (!strBlockOpen) {
          openBlock(state_.LineIndex - 1);
          strBlockOpen = true;
        }
      } else if (!binBlockOpen) {
        openBlock(state_.LineIndex - 1);
        binBlockOpen = true;
      }
    }
    if (strBlockOpen && EndsWith(line, ')')) {
      endBlock(1);
      strBlockOpen = false;
    }
    if (binBlockOpen && EndsWith(line, '}')) {
      endBlock(2);
      binBlockOpen = false;
    }

    if ((objectLine || endLine) && !state_.JustClosed) {
      for (auto& held : heldLines_) Append(std::move(held));
      heldLines_.clear();
    }
    if (objectLine) {
      if (!state_.JustClosed) Append("    end;");
      state_.JustClosed = false;
      assignedLine = -1;
      CreateComponentLines();
    } else if (endLine) {
      if (!state_.JustClosed) Append("    end;");
      state_.JustClosed = true;
      assignedLine = -1;
      if (names.size() > 1) names.pop_back();
      if (openComponents_.size() > names.size()) openComponents_.pop_back();
    }
  }
  // A list or binary value still open here was cut off: what was written for its first line
  // would break the code after it.
  if ((strBlockOpen || binBlockOpen) && blockHasLine) throw brokenValue();
  std::stable_sort(tabOrders_.begin(), tabOrders_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& order : tabOrders_) Append(std::move(order.second));
  tabOrders_.clear();
  for (auto& line : itemIndexes_) Append(std::move(line));
  itemIndexes_.clear();
  for (auto& line : deferred_) Append(std::move(line));
  deferred_.clear();
}

}  // namespace quarlin
