/*
 * Reads the form text line by line into elements, components, survey entries, property chains and
 * header names. ReadLines classifies a line once, then gives it to the text search, the survey and
 * the translation, which append to one shared Found. That order matters: a header line ends the
 * open text searches before the translation starts one for the new component, and the survey's
 * entry must exist before the translation stores its index. Survey and translation each track open
 * lists, binary data and collections for themselves, since their rules differ. ReadAgainFrom
 * resumes the translation alone from a stored Candidate under a ListRule.
 */
#include "model/line_readers.h"

#include <algorithm>

#include "support/form_parts.h"
#include "support/letter_case.h"

namespace quarlin::form_reading {

namespace {

bool EndsWith(std::string_view text, char last) { return !text.empty() && text.back() == last; }

// Exact lower case, and nothing after a bare "item": "item [0]" opens an item, "items" does not.
bool ItemLine(std::string_view word) { return word == "item" || word.starts_with("item ["); }

// The paths whose list the compilable output may take otherwise (FormModel::ListRule).
bool ListRuleCandidate(std::string_view path) {
  return path == "ItemIndex" || path == "Left" || path == "Top" || path == "Width" || path == "Height" ||
         path == "ClientWidth" || path == "ClientHeight";
}

}  // namespace

ClassifiedLine Classify(std::string_view line, int index) {
  ClassifiedLine classified;
  classified.index = index;
  classified.line = line;
  classified.lead = line.find_first_not_of(' ');
  classified.equals = line.find('=');
  // A blank line has no lead (npos), and substr would throw on it.
  if (!classified.Blank()) {
    classified.headerWord = HeaderWordLength(line, classified.lead);
    classified.text = line.substr(classified.lead);
  }
  return classified;
}

void ParseHeader(std::string_view line, Component& component, int& unnamedCounter) {
  // The header word as the line's first word, in any letter case; else the first occurrence of
  // "object" anywhere, which makes any line holding it a header where one is expected.
  const std::size_t lead = line.find_first_not_of(' ');
  std::size_t word = std::string_view::npos;
  std::size_t length = lead == std::string_view::npos ? 0 : HeaderWordLength(line, lead);
  if (length > 0) {
    word = lead;
    const char first = Lower(line[lead]);
    // "inherited" and "inline" share their first letter, so the length of 9 tells them apart.
    component.word = first == 'o' ? HeaderWord::Object : length == 9 ? HeaderWord::Inherited : HeaderWord::Inline;
  } else {
    word = line.find("object");
    length = 6;
    component.word = HeaderWord::Elsewhere;
  }
  // Nothing but the word is set here and the counter stays as it is, so a line that is no header
  // uses up no UnnamedN number.
  if (word == std::string_view::npos) {
    component.word = HeaderWord::None;
    return;
  }
  // For "object Button1: TButton" the word is at 0 and 6 long, so the name starts at 7, the colon
  // is at 14 and the class starts at 16. The minimum keeps substr in range when the line stops
  // right after the header word.
  const std::size_t nameStart = std::min(word + length + 1, line.size());
  const std::size_t colon = line.find(':', nameStart);
  // Without a colon the rest is the class: "object TLabel" gives an empty name and the class
  // TLabel, and so takes a number from the counter below.
  if (colon == std::string_view::npos) {
    component.name = {};
    component.className = line.substr(nameStart);
  } else {
    component.name = line.substr(nameStart, colon - nameStart);
    component.className = line.substr(std::min(colon + 2, line.size()));
  }
  // The generated code needs a variable for a nameless object; the component keeps its empty name.
  if (component.name.empty()) component.unnamed = ++unnamedCounter;
}

// `word` is the position just past the header word. Unlike ParseHeader, this trims the class, and
// it looks for the colon from there on.
std::string_view HeaderClass(std::string_view line, std::size_t word) {
  const std::size_t colon = line.find(':', word);
  const std::size_t start = colon == std::string_view::npos ? word + 1 : colon + 1;
  return Trimmed(line.substr(std::min(start, line.size())));
}

// Goes by indentation and wording alone and takes no notice of open lists or collections. A
// component's depth is its header's indentation plus two: for a header at 2 blanks, a Caption line
// counts at exactly 4, and an "end" at fewer than 4 stops the search. Any header line stops all
// searches, because own lines must come before the first child.
void TextSearch::Read(const ClassifiedLine& line, Found& found) {
  if (open_.empty() || line.index == 0) return;
  const std::size_t lead = std::min(line.lead, line.line.size());
  if (!line.HasEquals()) {
    const bool header = line.headerWord > 0;
    std::erase_if(open_, [&](const Open& open) { return header || (lead < open.depth && SameText(line.text, "end")); });
  } else if (line.text.starts_with("Caption = ") || line.text.starts_with("Text = ")) {
    std::erase_if(open_, [&](const Open& open) {
      if (lead != open.depth) return false;
      found.components[static_cast<std::size_t>(open.component)].givesTextLine = true;
      return true;
    });
  }
}

// Returns the new survey entry for a header line, -1 for any other. The line must not be blank, as
// front() and back() are taken unchecked; ReadLines sees to that.
int Survey::Read(const ClassifiedLine& classified, Found& found) {
  const std::string_view line = classified.line;
  const std::string_view text = classified.text;
  // A value's "(" or "{" is taken from the end of its property line alone.
  if (inList_) {
    if (text.front() == '(') ++listDepth_;
    for (std::size_t k = line.size(); k > 0 && line[k - 1] == ')'; --k) --listDepth_;
    if (listDepth_ < 0) inList_ = false;
    return -1;
  }
  if (inBinary_) {
    if (line.back() == '}') inBinary_ = false;
    return -1;
  }
  // One entry per open collection, true while one of its items is open. "end" closes the item
  // only, "end>" the collection too, and an "end" outside an item falls through.
  if (!collections_.empty()) {
    if (!collections_.back() && ItemLine(text)) {
      collections_.back() = true;
      return -1;
    }
    if (collections_.back() && (text == "end" || text == "end>")) {
      collections_.back() = false;
      if (text == "end>") collections_.pop_back();
      return -1;
    }
  }
  if (classified.HasEquals()) {
    // "Items = <>" does not end in "= <", so it opens nothing and is recorded below as an ordinary
    // property.
    if (text.size() >= 3 && text.substr(text.size() - 3) == "= <") {
      collections_.push_back(false);
      return -1;
    }
    if (text.back() == '(') {
      inList_ = true;
      listDepth_ = 0;
    } else if (text.back() == '{') {
      inBinary_ = true;
    }
    // Comes after the checks for "(" and "{", because a value inside an item must still be stepped
    // over to its end although the property belongs to no component.
    if (!collections_.empty()) return -1;
    SurveyedComponent& info = found.surveyed[static_cast<std::size_t>(open_.back())];
    const std::string_view path = SplitPropertyLine(line, classified.equals).Path();
    if (SameText(path, "width")) info.givesWidth = true;
    if (SameText(path, "height")) info.givesHeight = true;
    if (path.starts_with("Constraints.")) info.constrained = true;
    if (SameText(path, "left")) info.left = true;
    if (SameText(path, "top")) info.top = true;
    if (SameText(path, "caption") || SameText(path, "text")) info.givesText = true;
    const int property = static_cast<int>(found.properties.size());
    found.properties.push_back({classified.index, -1});
    // Appends to the component's chain: after properties 4 and 7, firstProperty is 4, the `next`
    // of 4 is 7 and lastProperty is 7. Lines of children may lie between them in the shared
    // vector.
    if (info.lastProperty >= 0) found.properties[static_cast<std::size_t>(info.lastProperty)].next = property;
    else info.firstProperty = property;
    info.lastProperty = property;
    return -1;
  }
  if (!collections_.empty()) return -1;
  if (classified.headerWord > 0) {
    SurveyedComponent info;
    info.className = HeaderClass(line, classified.lead + classified.headerWord);
    info.parent = open_.back();
    info.headerLine = classified.index;
    const int entry = static_cast<int>(found.surveyed.size());
    found.surveyed.push_back(info);
    open_.push_back(entry);
    return entry;
  }
  // The bottom entry stays, so open_.back() is valid for every later line, even after surplus end
  // lines.
  if (SameText(text, "end") && open_.size() > 1) open_.pop_back();
  return -1;
}

// Use the reference before the next Add, since a growing vector may move its elements.
Element& Translation::Add(Found& found, ElementKind kind, int line) {
  found.elements.push_back(Element{kind, false, {0}, line, {-1}});
  return found.elements.back();
}

// `start` is the line the value belongs to, `line` the one at which the element stands; they
// differ when a value is recognised only from its first content line.
void Translation::OpenBlock(Found& found, int start, int line) {
  s_.blockStart = start;
  s_.listDepth = 0;
  s_.listNested = false;
  Add(found, ElementKind::BlockOpen, line).first = start;
}

void Translation::EndBlock(Found& found, ElementKind kind, int line) {
  Add(found, kind, line).first = s_.blockStart;
  s_.blockStart = -1;
}

void Translation::Read(const ClassifiedLine& line, Found& found, int surveyed) {
  const std::string_view text = line.line;
  const int i = line.index;
  if (s_.inList) {
    // Every line of a list is an item, whatever it holds ("=", only #codes), up to the one
    // whose ")" closes the list. A list among the items opens a level that its own ")"
    // closes; it, or binary data among them, makes the list one no add call can take.
    if (!line.Blank() && (line.text.front() == '(' || line.text.front() == '{')) s_.listNested = true;
    if (!line.Blank() && line.text.front() == '(') ++s_.listDepth;
    // Depth starts at 0 and the list closes below 0. An item "(" makes it 1, a line ending in ")"
    // brings it back to 0, and the next such line makes it -1; a single line ending in "))" closes
    // both levels.
    for (std::size_t k = text.size(); k > 0 && text[k - 1] == ')'; --k) --s_.listDepth;
    if (s_.listDepth < 0) {
      EndBlock(found, s_.listNested ? ElementKind::NestedListEnd : ElementKind::ListEnd, i);
      s_.inList = false;
    }
    return;
  }

  // While binary data is open, "item" and "end" are not taken as parts of a collection.
  if (!s_.collections.empty() && !s_.inBinary) {
    if (!s_.collections.back() && ItemLine(line.text)) {
      s_.collections.back() = true;
      Add(found, ElementKind::ItemOpen, i).depth = static_cast<std::uint16_t>(s_.collections.size());
      return;
    }
    if (s_.collections.back() && (line.text == "end" || line.text == "end>")) {
      Element& element = Add(found, ElementKind::ItemEnd, i);
      // Taken before the pop below, so that "end>" still counts the collection it closes.
      element.depth = static_cast<std::uint16_t>(s_.collections.size());
      s_.collections.back() = false;
      if (line.text == "end>") {
        element.flag = true;
        s_.collections.pop_back();
      }
      return;
    }
  }

  if (line.HasEquals()) return ReadPropertyLine(line, found);
  ReadObjectOrEnd(line, found, surveyed);
}

void Translation::ReadPropertyLine(const ClassifiedLine& line, Found& found) {
  const int i = line.index;
  const auto place = [&](Element& element) -> Element& {
    // The field has 16 bits; for kFarLead, FormModel::PropertyOf searches the line for the lead
    // again.
    element.lead = line.lead < Element::kFarLead ? static_cast<std::uint16_t>(line.lead) : Element::kFarLead;
    element.equals = static_cast<int>(line.equals);
    return element;
  };
  if (s_.inBinary) {
    place(Add(found, ElementKind::PropertyInBinary, i));
    return;
  }
  const std::string_view text = line.text;
  const bool opensCollection = text.size() >= 3 && text.substr(text.size() - 3) == "= <";
  const bool emptyCollection = text.size() >= 4 && text.substr(text.size() - 4) == "= <>";
  if (opensCollection || emptyCollection) {
    place(Add(found, opensCollection ? ElementKind::Collection : ElementKind::EmptyCollection, i));
    if (opensCollection) s_.collections.push_back(false);
    return;
  }
  bool opensList = EndsWith(line.line, '(');
  if (opensList && s_.collections.empty()) {
    const PropertyLine property = SplitPropertyLine(line.line, line.equals);
    if (ListRuleCandidate(property.Path())) {
      found.listRuleCandidates = true;
      const int surveyed = found.components[static_cast<std::size_t>(s_.open.back())].surveyed;
      // The first reading has no rule, so it notes where it stands: sizes, counter and states from
      // before this line adds anything, which lets ReadAgainFrom start at this very line. The
      // second reading asks the rule instead; when that says no, the list's lines come through
      // Read as lines of their own.
      if (rule_ == nullptr)
        found.candidates.push_back({i, surveyed, found.elements.size(), found.components.size(), found.unnamed, s_, texts_});
      else if (rule_->OpensNoList(surveyed, property))
        opensList = false;
    }
  }
  // The property's element goes in before its BlockOpen, and its flag tells whether one follows.
  place(Add(found, ElementKind::Property, i)).flag = opensList;
  if (opensList) {
    s_.inList = true;
    OpenBlock(found, i, i);
  }
}

void Translation::ReadObjectOrEnd(const ClassifiedLine& classified, Found& found, int surveyed) {
  const std::string_view line = classified.line;
  const int i = classified.index;
  // The leading blanks (a carriage return counted among them), and the first six other
  // characters of the line.
  std::size_t at = 0;
  // Blanks between the characters are skipped too, so the tests below also check positions in the
  // line itself.
  char firstWord[6];
  std::size_t wordLength = 0;
  bool inLead = true;
  for (std::size_t k = 0; k < line.size() && wordLength < 6; ++k) {
    const char c = line[k];
    if (c == ' ' || c == '\r') {
      if (inLead) ++at;
    } else {
      inLead = false;
      firstWord[wordLength++] = c;
    }
  }
  const std::string_view first(firstWord, wordLength);
  const bool objectLine =
      (wordLength == 6 && SameText(first, "object") && line.size() > at + 6 && line[at + 6] == ' ') ||
      (wordLength == 6 && Lower(first[0]) == 'i' && HeaderWordLength(line, at) > 0);
  // The line must stop right after the three letters: "  end" has 2 blanks and size 5, below 6,
  // while a trailing blank makes it 6 and no end line.
  const bool endLine = !objectLine && wordLength >= 3 && SameText(first.substr(0, 3), "end") && line.size() < at + 4;

  if (!objectLine && !endLine) {
    // A line of its own that is no header and no end: a quote makes it the first item of a
    // list, anything else binary data, each belonging to the line before.
    if (line.find('\'') != std::string_view::npos) {
      OpenBlock(found, i - 1, i);
      s_.inList = true;
    } else if (!s_.inBinary) {
      OpenBlock(found, i - 1, i);
      s_.inBinary = true;
    }
  }
  // Read handles lines of a list already open, so a list open here began on this line; a single
  // item such as "'a')" opens and closes it at once.
  if (s_.inList && EndsWith(line, ')')) {
    EndBlock(found, ElementKind::ListEnd, i);
    s_.inList = false;
  }
  if (s_.inBinary && EndsWith(line, '}')) {
    EndBlock(found, ElementKind::BinaryEnd, i);
    s_.inBinary = false;
  }

  if (objectLine) {
    Component component;
    // When the text is read in parts, this counter is the part's own, and FormModel::TakePart adds
    // the numbers of the parts before it.
    ParseHeader(line, component, found.unnamed);
    int created = -1;
    // A header word behind a carriage return is an object line, but no header.
    if (component.word != HeaderWord::None) {
      component.parent = s_.open.back();
      component.headerLine = i;
      component.surveyed = surveyed;
      created = static_cast<int>(found.components.size());
      found.components.push_back(component);
      texts_.Start(created, std::min(line.find_first_not_of(' '), line.size()) + 2);
    }
    // An object line that creates no component still gives an element, with -1, but opens nothing,
    // so the lines after it stay with the component already open.
    Add(found, ElementKind::Object, i).first = created;
    if (created >= 0) s_.open.push_back(created);
  } else if (endLine) {
    Add(found, ElementKind::End, i);
    // The bottom component is never popped, as back() is read for later properties and objects; a
    // surplus end line gives only its element.
    if (s_.open.size() > 1) {
      found.components[static_cast<std::size_t>(s_.open.back())].endLine = i;
      s_.open.pop_back();
    }
  }
}

// Reads the lines from `first` up to, but not including, `last`.
void LineReader::ReadLines(int first, int last) {
  for (int i = first; i < last; ++i) {
    const ClassifiedLine line = Classify(lines_[i], i);
    // Every header of a named object, where the line holds no "=".
    if (!line.HasEquals() && line.headerWord > 0) {
      const std::size_t nameStart = line.lead + line.headerWord + 1;
      const std::size_t colon = line.line.find(':', nameStart);
      if (colon != std::string_view::npos && colon > nameStart)
        found_.headers.push_back({line.line.substr(nameStart, colon - nameStart), i});
    }
    texts_.Read(line, found_);
    const int surveyed = surveying_ && i >= start_ && !line.Blank() ? survey_.Read(line, found_) : -1;
    if (i >= start_) translation_.Read(line, found_, surveyed);
  }
  found_.valueOpen = translation_.ValueOpen();
  // Both readings must stand between two children of the form, because the next part starts with
  // fresh state; if either does not, the parts cannot simply be joined.
  found_.betweenChildren = translation_.BetweenChildren() && survey_.BetweenChildren();
}

// `found` must already be cut back to the candidate's sizes, as FormModel::ApplyListRule does. The
// survey is only looked up here, not made again.
void ReadAgainFrom(const LineList::Reader& lines, const Candidate& candidate, const FormModel::ListRule& rule,
                   const FillLaterVector<SurveyedComponent>& survey, Found& found) {
  TextSearch texts = candidate.texts;
  Translation translation(&rule, texts, candidate.translation);
  auto surveyed = survey.begin() + 1;
  for (int i = candidate.line; i < lines.Count(); ++i) {
    const ClassifiedLine line = Classify(lines[i], i);
    // The search had read the candidate's line before the translation came to it.
    if (i > candidate.line) texts.Read(line, found);
    surveyed = std::lower_bound(surveyed, survey.end(), i,
                                [](const SurveyedComponent& entry, int at) { return entry.headerLine < at; });
    const bool header = surveyed != survey.end() && surveyed->headerLine == i;
    translation.Read(line, found, header ? static_cast<int>(surveyed - survey.begin()) : -1);
  }
  found.valueOpen = translation.ValueOpen();
}

}  // namespace quarlin::form_reading
