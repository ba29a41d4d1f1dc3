#include "model/form_model.h"

#include <algorithm>

#include "support/large_pages.h"
#include "support/parallel.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {

bool EndsWith(std::string_view text, char last) { return !text.empty() && text.back() == last; }

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool ItemLine(std::string_view word) { return word == "item" || word.starts_with("item ["); }

// The class the survey reads from an object header line whose header word ends at `word`.
std::string_view HeaderClass(std::string_view line, std::size_t word) {
  const std::size_t colon = line.find(':', word);
  const std::size_t start = colon == std::string_view::npos ? word + 1 : colon + 1;
  return Trimmed(line.substr(std::min(start, line.size())));
}

// The paths whose list the compilable output may take otherwise (FormModel::ListRule).
bool ListRuleCandidate(std::string_view text) {
  const std::string_view path = Trimmed(text.substr(0, text.find('=')));
  return path == "ItemIndex" || path == "Left" || path == "Top" || path == "Width" || path == "Height" ||
         path == "ClientWidth" || path == "ClientHeight";
}

}  // namespace

namespace {
// A hash of a name in any letter case.
std::uint64_t CaseHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c | 0x20)) * 1099511628211ull;
  // Mixed, so that names that differ only in their last digits spread over the table.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}
}  // namespace

std::size_t FormModel::HeaderWordLength(std::string_view line, std::size_t at) {
  auto is = [&](const char* word, std::size_t length) {
    if (line.size() <= at + length || line[at + length] != ' ') return false;
    for (std::size_t i = 0; i < length; ++i)
      if ((line[at + i] | 0x20) != word[i]) return false;
    return true;
  };
  if (is("object", 6)) return 6;
  if (is("inherited", 9)) return 9;
  if (is("inline", 6)) return 6;
  return 0;
}

FormModel::FormModel(const FormText& text, const Reading& reading, unsigned threads)
    : FormModel(text.lines, reading, threads) {
  page_ = text.page;
}

FormModel::FormModel(const LineList& lines, const Reading& reading, unsigned threads)
    : lines_((lines.Get(0), lines)), page_(&Windows1252()) {
  // Text without lines failed there, as reading the form's header does.
  Read(reading, threads);
}

void FormModel::ParseHeader(std::string_view line, Component& component, int& unnamedCounter) const {
  // The header word as the line's first word, in any letter case; else the first occurrence of
  // "object" anywhere, which makes any line holding it a header where one is expected.
  const std::size_t lead = line.find_first_not_of(' ');
  std::size_t word = std::string_view::npos;
  std::size_t length = lead == std::string_view::npos ? 0 : HeaderWordLength(line, lead);
  if (length > 0) {
    word = lead;
    const char first = Lower(line[lead]);
    component.word = first == 'o' ? HeaderWord::Object : length == 9 ? HeaderWord::Inherited : HeaderWord::Inline;
  } else {
    word = line.find("object");
    length = 6;
    component.word = HeaderWord::Elsewhere;
  }
  if (word == std::string_view::npos) {
    component.word = HeaderWord::None;
    return;
  }
  const std::size_t nameStart = std::min(word + length + 1, line.size());
  const std::size_t colon = line.find(':', nameStart);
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

// What reading a run of lines finds. Indexes of components and survey entries count from the
// run's own, whose entry 0 stands for the form; lines are those of the whole text.
struct FormModel::Found {
  FillLaterVector<Element> elements;
  FillLaterVector<Component> components;
  FillLaterVector<SurveyedComponent> surveyed;
  FillLaterVector<Property> properties;
  FillLaterVector<HeaderName> headers;
  int unnamed = 0;  // the UnnamedN numbers given so far
  bool listRuleCandidates = false;
  bool valueOpen = false;  // a list or binary value is open after the run's last line
  // The run ended between two children of the form: no value, collection, item or object but
  // the form open, in the translation's reading and in the survey's.
  bool betweenChildren = false;
};

// The readings of the lines, the translation's, GivesText's and the survey's, and the headers by
// name, line after line, from where a text begins or where a child of the form begins.
class FormModel::LineReader {
 public:
  LineReader(const FormModel& model, const Reading& reading, Found& found)
      : model_(model),
        lines_(model.lines_),
        start_(model.start_),
        reading_(reading),
        rule_(reading.rule),
        found_(found) {}

  void ReadLines(int first, int last) {
    for (int i = first; i < last; ++i) ReadLine(i);
    found_.valueOpen = strBlockOpen || binBlockOpen;
    found_.betweenChildren = !strBlockOpen && !binBlockOpen && collections.empty() && open.size() == 1 &&
                             surveyOpen.size() == 1 && surveyCollections.empty() && !surveyInList && !surveyInBinary;
  }

 private:
  Element& add(ElementKind kind, int line) {
    found_.elements.push_back(Element{kind, false, 0, line, -1});
    return found_.elements.back();
  }
  void openBlock(int start, int line) {
    blockStart = start;
    listDepth = 0;
    listNested = false;
    add(ElementKind::BlockOpen, line).first = start;
  }

  void ReadLine(int i) {
    const std::string_view line = lines_[i];
    const bool hasEquals = line.find('=') != std::string_view::npos;
    const std::size_t blankLead = line.find_first_not_of(' ');

    // Every header of a named object, where the line holds no "=".
    if (blankLead != std::string_view::npos && !hasEquals) {
      if (const std::size_t word = HeaderWordLength(line, blankLead); word > 0) {
        const std::size_t nameStart = blankLead + word + 1;
        const std::size_t colon = line.find(':', nameStart);
        if (colon != std::string_view::npos && colon > nameStart)
          found_.headers.push_back({line.substr(nameStart, colon - nameStart), i});
      }
    }

    // GivesText looks at every line after the header, whatever it is part of: a line without
    // "=" that starts a header, or an end line less indented than the object's own lines, ends
    // the search; an item's "end" inside a collection is indented deeper and does not.
    if (!textScans.empty() && i > 0) {
      const std::size_t lead = std::min(blankLead, line.size());
      const std::string_view text = line.substr(lead);
      if (!hasEquals) {
        const bool header = HeaderWordLength(line, lead) > 0;
        std::erase_if(textScans, [&](const TextScan& scan) { return header || (lead < scan.depth && SameText(text, "end")); });
      } else if (text.starts_with("Caption = ") || text.starts_with("Text = ")) {
        std::erase_if(textScans, [&](const TextScan& scan) {
          if (lead != scan.depth) return false;
          found_.components[static_cast<std::size_t>(scan.component)].givesTextLine = true;
          return true;
        });
      }
    }

    int surveyedHere = -1;
    if (reading_.survey && i >= start_ && blankLead != std::string_view::npos) {
      // The survey steps over blank lines, and takes a value's "(" or "{" from the end of its
      // property line alone.
      bool done = false;
      if (surveyInList) {
        if (line[blankLead] == '(') ++surveyListDepth;
        for (std::size_t k = line.size(); k > 0 && line[k - 1] == ')'; --k) --surveyListDepth;
        if (surveyListDepth < 0) surveyInList = false;
        done = true;
      } else if (surveyInBinary) {
        if (line.back() == '}') surveyInBinary = false;
        done = true;
      }
      const std::string_view text = line.substr(blankLead);
      if (!done && !surveyCollections.empty()) {
        if (!surveyCollections.back() && ItemLine(text)) {
          surveyCollections.back() = true;
          done = true;
        } else if (surveyCollections.back() && (text == "end" || text == "end>")) {
          surveyCollections.back() = false;
          if (text == "end>") surveyCollections.pop_back();
          done = true;
        }
      }
      if (!done && hasEquals) {
        done = true;
        if (text.size() >= 3 && text.substr(text.size() - 3) == "= <") {
          surveyCollections.push_back(false);
        } else {
          if (text.back() == '(') {
            surveyInList = true;
            surveyListDepth = 0;
          } else if (text.back() == '{') {
            surveyInBinary = true;
          }
          if (surveyCollections.empty()) {
            const int index = surveyOpen.back();
            SurveyedComponent& info = found_.surveyed[static_cast<std::size_t>(index)];
            const std::string_view path = Trimmed(text.substr(0, text.find('=')));
            if (SameText(path, "width")) info.givesWidth = true;
            if (SameText(path, "height")) info.givesHeight = true;
            if (path.starts_with("Constraints.")) info.constrained = true;
            if (SameText(path, "left")) info.left = true;
            if (SameText(path, "top")) info.top = true;
            if (SameText(path, "caption") || SameText(path, "text")) info.givesText = true;
            const int property = static_cast<int>(found_.properties.size());
            found_.properties.push_back({i, -1});
            if (info.lastProperty >= 0) found_.properties[static_cast<std::size_t>(info.lastProperty)].next = property;
            else info.firstProperty = property;
            info.lastProperty = property;
          }
        }
      }
      if (!done && surveyCollections.empty()) {
        if (const std::size_t word = HeaderWordLength(line, blankLead); word > 0) {
          SurveyedComponent info;
          info.className = HeaderClass(line, blankLead + word);
          info.parent = surveyOpen.back();
          info.headerLine = i;
          surveyedHere = static_cast<int>(found_.surveyed.size());
          found_.surveyed.push_back(info);
          surveyOpen.push_back(surveyedHere);
        } else if (SameText(text, "end") && surveyOpen.size() > 1) {
          surveyOpen.pop_back();
        }
      }
    }

    if (i < start_) return;

    // --- The translation's reading of the line.
    if (strBlockOpen) {
      // Every line of a list is an item, whatever it holds ("=", only #codes), up to the one
      // whose ")" closes the list. A list among the items opens a level that its own ")"
      // closes; it, or binary data among them, makes the list one no add call can take.
      if (blankLead != std::string_view::npos && (line[blankLead] == '(' || line[blankLead] == '{')) listNested = true;
      if (blankLead != std::string_view::npos && line[blankLead] == '(') ++listDepth;
      for (std::size_t k = line.size(); k > 0 && line[k - 1] == ')'; --k) --listDepth;
      if (listDepth < 0) {
        add(listNested ? ElementKind::NestedListEnd : ElementKind::ListEnd, i).first = blockStart;
        blockStart = -1;
        strBlockOpen = false;
      }
      return;
    }

    if (!collections.empty() && !binBlockOpen) {
      const std::string_view word = blankLead == std::string_view::npos ? std::string_view() : line.substr(blankLead);
      if (!collections.back() && ItemLine(word)) {
        collections.back() = true;
        add(ElementKind::ItemOpen, i).depth = static_cast<std::uint16_t>(collections.size());
        return;
      }
      if (collections.back() && (word == "end" || word == "end>")) {
        Element& element = add(ElementKind::ItemEnd, i);
        element.depth = static_cast<std::uint16_t>(collections.size());
        collections.back() = false;
        if (word == "end>") {
          element.flag = true;
          collections.pop_back();
        }
        return;
      }
    }

    if (hasEquals) {
      if (binBlockOpen) {
        add(ElementKind::PropertyInBinary, i);
        return;
      }
      const std::string_view text = line.substr(blankLead);
      const bool opensCollection = text.size() >= 3 && text.substr(text.size() - 3) == "= <";
      const bool emptyCollection = text.size() >= 4 && text.substr(text.size() - 4) == "= <>";
      if (opensCollection || emptyCollection) {
        add(opensCollection ? ElementKind::Collection : ElementKind::EmptyCollection, i);
        if (opensCollection) collections.push_back(false);
        return;
      }
      bool opensList = EndsWith(line, '(');
      if (opensList && collections.empty() && ListRuleCandidate(text)) {
        found_.listRuleCandidates = true;
        if (rule_ != nullptr && rule_->OpensNoList(found_.components[static_cast<std::size_t>(open.back())].surveyed, text))
          opensList = false;
      }
      add(ElementKind::Property, i).flag = opensList;
      if (opensList) {
        strBlockOpen = true;
        openBlock(i, i);
      }
      return;
    }

    // The leading blanks, and the first six other characters of the line.
    std::size_t at = 0;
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
    const bool objectLine = (wordLength == 6 && SameText(first, "object") && line.size() > at + 6 && line[at + 6] == ' ') ||
                            (wordLength == 6 && Lower(first[0]) == 'i' && HeaderWordLength(line, at) > 0);
    const bool endLine = !objectLine && wordLength >= 3 && SameText(first.substr(0, 3), "end") && line.size() < at + 4;

    if (!objectLine && !endLine) {
      // A line of its own that is no header and no end: a quote makes it the first item of a
      // list, anything else binary data, each belonging to the line before.
      if (line.find('\'') != std::string_view::npos) {
        openBlock(i - 1, i);
        strBlockOpen = true;
      } else if (!binBlockOpen) {
        openBlock(i - 1, i);
        binBlockOpen = true;
      }
    }
    if (strBlockOpen && EndsWith(line, ')')) {
      add(ElementKind::ListEnd, i).first = blockStart;
      blockStart = -1;
      strBlockOpen = false;
    }
    if (binBlockOpen && EndsWith(line, '}')) {
      add(ElementKind::BinaryEnd, i).first = blockStart;
      blockStart = -1;
      binBlockOpen = false;
    }

    if (objectLine) {
      Component component;
      model_.ParseHeader(line, component, found_.unnamed);
      int created = -1;
      // A header word behind a carriage return is an object line, but no header.
      if (component.word != HeaderWord::None) {
        component.parent = open.back();
        component.headerLine = i;
        created = static_cast<int>(found_.components.size());
        found_.components.push_back(component);
        textScans.push_back({created, std::min(line.find_first_not_of(' '), line.size()) + 2});
      }
      add(ElementKind::Object, i).first = created;
      if (created >= 0) open.push_back(created);
    } else if (endLine) {
      add(ElementKind::End, i);
      if (open.size() > 1) {
        found_.components[static_cast<std::size_t>(open.back())].endLine = i;
        open.pop_back();
      }
    }
    if (surveyedHere >= 0 && objectLine && found_.elements.back().first >= 0)
      found_.components[static_cast<std::size_t>(found_.elements.back().first)].surveyed = surveyedHere;
  }

  const FormModel& model_;
  const LineList::Reader& lines_;
  const int start_;
  const Reading& reading_;
  const ListRule* const rule_;
  Found& found_;

  // --- The translation's reading.
  bool strBlockOpen = false, binBlockOpen = false;
  int blockStart = -1;
  int listDepth = 0;
  bool listNested = false;
  std::vector<bool> collections;  // an item open in each collection around the line
  std::vector<int> open{0};       // the components open around the line

  // --- GivesText: the objects whose own property lines are still being looked through.
  struct TextScan {
    int component;
    std::size_t depth;
  };
  std::vector<TextScan> textScans;

  // --- The survey's reading.
  std::vector<int> surveyOpen{0};
  std::vector<bool> surveyCollections;
  bool surveyInList = false, surveyInBinary = false;
  int surveyListDepth = 0;
};

void FormModel::Read(const Reading& reading, unsigned threads) {
  const int count = LineCount();
  // Most lines give one element, at most one in a few a component; untouched room costs nothing.
  const auto lines = static_cast<std::size_t>(count);
  elements_.reserve(lines + lines / 2 + 4);
  AdviseLargePages(elements_.data(), elements_.capacity() * sizeof(Element));
  components_.reserve(lines / 2 + 2);
  AdviseLargePages(components_.data(), components_.capacity() * sizeof(Component));
  int unnamedCounter = 0;

  Component form;
  ParseHeader(lines_[0], form, unnamedCounter);
  if (form.word == HeaderWord::None) {
    // Text that does not start with a header: the whole of it is the block of a form with a
    // made-up name.
    form = Component();
    form.word = HeaderWord::None;
    form.unnamed = ++unnamedCounter;
    start_ = 0;
  } else {
    form.headerLine = 0;
    start_ = 1;
  }
  form.surveyed = 0;
  components_.push_back(form);
  SurveyedComponent formSurvey;
  if (start_ > 0) {
    const std::string_view header = lines_[0];
    const std::size_t lead = std::min(header.find_first_not_of(' '), header.size());
    formSurvey.className = HeaderClass(header, lead + HeaderWordLength(header, lead));
  }
  surveyed_.push_back(formSurvey);
  headerNames_.clear();

  if (threads <= 1 || reading.rule != nullptr || start_ == 0 || !ReadInRuns(reading, threads)) {
    // One run over every line, straight into the model.
    Found found;
    found.elements = std::move(elements_);
    found.components = std::move(components_);
    found.surveyed = std::move(surveyed_);
    found.properties = std::move(properties_);
    found.headers = std::move(headerNames_);
    found.unnamed = unnamedCounter;
    LineReader(*this, reading, found).ReadLines(0, count);
    elements_ = std::move(found.elements);
    components_ = std::move(found.components);
    surveyed_ = std::move(found.surveyed);
    properties_ = std::move(found.properties);
    headerNames_ = std::move(found.headers);
    listRuleCandidates_ = found.listRuleCandidates;
    valueOpenAtEnd_ = found.valueOpen;
  }
  IndexHeaders(threads);
}

bool FormModel::ReadInRuns(const Reading& reading, unsigned threads) {
  // The runs begin at the headers of children of the form, as the form text writes them, the
  // first at or after each of equal steps through the lines; each must end where the next
  // begins, between two children of the form.
  const int count = LineCount();
  std::vector<int> starts{0};
  for (unsigned k = 1; k < threads; ++k) {
    int i = std::max(static_cast<int>(PieceStart(static_cast<std::size_t>(count), threads, k)), starts.back() + 1);
    for (; i < count; ++i) {
      const std::string_view line = lines_[i];
      if (line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ' && HeaderWordLength(line, 2) > 0 &&
          line.find('=') == std::string_view::npos)
        break;
    }
    if (i >= count) break;
    starts.push_back(i);
  }
  if (starts.size() < 2) return false;
  const auto runs = static_cast<unsigned>(starts.size());
  std::vector<Found> found(runs);
  std::vector<char> failed(runs, 0);
  RunJobs(runs, [&](unsigned k) {
    Found& run = found[k];
    const int first = starts[k];
    const int last = k + 1 < runs ? starts[k + 1] : count;
    try {
      const auto lines = static_cast<std::size_t>(last - first);
      run.elements.reserve(lines + lines / 2 + 4);
      run.components.reserve(lines / 2 + 2);
      // Entry 0 stands for the form, in the components and in the survey.
      run.components.push_back(Component{});
      run.surveyed.push_back(SurveyedComponent{});
      LineReader(*this, reading, run).ReadLines(first, last);
    } catch (...) {
      failed[k] = 1;
    }
  });
  for (unsigned k = 0; k < runs; ++k)
    if (failed[k] || (k + 1 < runs && !found[k].betweenChildren)) return false;
  // Where each run's elements, components, survey entries, property lines and headers go:
  // after those of the runs before it, each run taken over on a thread of its own.
  std::vector<Offsets> at(runs);
  Offsets total{elements_.size(), components_.size() - 1, surveyed_.size() - 1, properties_.size(),
                headerNames_.size(), components_.front().unnamed};
  for (unsigned k = 0; k < runs; ++k) {
    at[k] = total;
    total.elements += found[k].elements.size();
    total.components += found[k].components.size() - 1;
    total.surveyed += found[k].surveyed.size() - 1;
    total.properties += found[k].properties.size();
    total.headers += found[k].headers.size();
    total.unnamed += found[k].unnamed;
  }
  elements_.resize(total.elements);
  components_.resize(total.components + 1);
  surveyed_.resize(total.surveyed + 1);
  properties_.resize(total.properties);
  headerNames_.resize(total.headers);
  RunJobs(runs, [&](unsigned k) { TakeRun(found[k], at[k]); });
  // The form's own property lines of each run go on the form's chain, in order.
  SurveyedComponent& form = surveyed_.front();
  for (unsigned k = 0; k < runs; ++k) {
    const SurveyedComponent& ofForm = found[k].surveyed.front();
    form.givesText = form.givesText || ofForm.givesText;
    form.givesWidth = form.givesWidth || ofForm.givesWidth;
    form.givesHeight = form.givesHeight || ofForm.givesHeight;
    form.constrained = form.constrained || ofForm.constrained;
    form.left = form.left || ofForm.left;
    form.top = form.top || ofForm.top;
    if (ofForm.firstProperty >= 0) {
      const auto first = static_cast<int>(at[k].properties) + ofForm.firstProperty;
      if (form.lastProperty >= 0) properties_[static_cast<std::size_t>(form.lastProperty)].next = first;
      else form.firstProperty = first;
      form.lastProperty = static_cast<int>(at[k].properties) + ofForm.lastProperty;
    }
    listRuleCandidates_ = listRuleCandidates_ || found[k].listRuleCandidates;
  }
  valueOpenAtEnd_ = found.back().valueOpen;
  return true;
}

void FormModel::TakeRun(Found& run, const Offsets& at) {
  // The run's own indexes, 1 on, follow those of the runs before it; its 0 is the form's.
  const auto component = [&](int index) { return index > 0 ? index + static_cast<int>(at.components) : index; };
  const auto survey = [&](int index) { return index > 0 ? index + static_cast<int>(at.surveyed) : index; };
  const auto property = [&](int index) { return index >= 0 ? index + static_cast<int>(at.properties) : index; };
  Element* element = elements_.data() + at.elements;
  for (const Element& found : run.elements) {
    *element = found;
    if (found.kind == ElementKind::Object) element->first = component(found.first);
    ++element;
  }
  for (std::size_t c = 1; c < run.components.size(); ++c) {
    Component& taken = components_[at.components + c] = run.components[c];
    taken.parent = component(taken.parent);
    taken.surveyed = survey(taken.surveyed);
    if (taken.unnamed > 0) taken.unnamed += at.unnamed;
  }
  for (std::size_t p = 0; p < run.properties.size(); ++p)
    properties_[at.properties + p] = {run.properties[p].line, property(run.properties[p].next)};
  for (std::size_t s = 1; s < run.surveyed.size(); ++s) {
    SurveyedComponent& taken = surveyed_[at.surveyed + s] = run.surveyed[s];
    taken.parent = survey(taken.parent);
    taken.firstProperty = property(taken.firstProperty);
    taken.lastProperty = property(taken.lastProperty);
  }
  std::copy(run.headers.begin(), run.headers.end(), headerNames_.begin() + static_cast<std::ptrdiff_t>(at.headers));
  FillLaterVector<Element>().swap(run.elements);
  FillLaterVector<Component>().swap(run.components);
}

namespace {
// The shard of the header table a hash belongs to, of 2^bits.
std::size_t ShardOf(std::uint64_t hash, unsigned bits) { return bits == 0 ? 0 : hash >> (64 - bits); }
}  // namespace

void FormModel::IndexHeaders(unsigned threads) {
  const std::size_t count = headerNames_.size();
  threads = std::max(1u, threads);
  FillLaterVector<std::uint64_t> hashes(count);
  RunJobs(threads, [&](unsigned k) {
    for (std::size_t h = PieceStart(count, threads, k), end = PieceStart(count, threads, k + 1); h < end; ++h)
      hashes[h] = CaseHash(headerNames_[h].name);
  });
  std::size_t bits = 1024;
  while (bits < 16 * count) bits *= 2;
  headerFilter_.assign(bits / 64, 0);
  // Each thread sets the filter's words of its own part and fills the tables of its own shards,
  // looking at the headers in order, so that the first of equal names is the one kept.
  shardBits_ = 0;
  while ((1u << shardBits_) < threads) ++shardBits_;
  const unsigned shardBits = shardBits_;
  const std::size_t shards = std::size_t{1} << shardBits;
  std::vector<std::size_t> inShard(shards, 0);
  for (const std::uint64_t hash : hashes) ++inShard[ShardOf(hash, shardBits)];
  shardStarts_.assign(shards + 1, 0);
  for (std::size_t shard = 0; shard < shards; ++shard) {
    std::size_t slots = 16;
    while (slots < 2 * inShard[shard]) slots *= 2;
    shardStarts_[shard + 1] = shardStarts_[shard] + slots;
  }
  headerSlots_.assign(shardStarts_.back(), -1);
  const std::size_t words = headerFilter_.size();
  RunJobs(threads, [&](unsigned k) {
    const std::size_t firstWord = PieceStart(words, threads, k), endWord = PieceStart(words, threads, k + 1);
    for (const std::uint64_t hash : hashes) {
      const std::size_t bit = hash & (bits - 1);
      if (bit / 64 >= firstWord && bit / 64 < endWord) headerFilter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    for (std::size_t shard = k; shard < shards; shard += threads) {
      int* const table = headerSlots_.data() + shardStarts_[shard];
      const std::size_t mask = shardStarts_[shard + 1] - shardStarts_[shard] - 1;
      for (std::size_t h = 0; h < count; ++h) {
        if (ShardOf(hashes[h], shardBits) != shard) continue;
        for (std::size_t slot = (hashes[h] >> 20) & mask;; slot = (slot + 1) & mask) {
          int& entry = table[slot];
          if (entry < 0) {
            entry = static_cast<int>(h);
            break;
          }
          if (SameText(headerNames_[static_cast<std::size_t>(entry)].name, headerNames_[h].name)) break;
        }
      }
    }
  });
}

int FormModel::HeaderLineOf(std::string_view name) const {
  const std::uint64_t hash = CaseHash(name);
  const std::size_t bit = hash & (headerFilter_.size() * 64 - 1);
  if (!(headerFilter_[bit / 64] >> (bit % 64) & 1)) return -1;
  const std::size_t shard = ShardOf(hash, shardBits_);
  const int* const table = headerSlots_.data() + shardStarts_[shard];
  const std::size_t mask = shardStarts_[shard + 1] - shardStarts_[shard] - 1;
  for (std::size_t slot = (hash >> 20) & mask;; slot = (slot + 1) & mask) {
    const int entry = table[slot];
    if (entry < 0) return -1;
    if (SameText(headerNames_[static_cast<std::size_t>(entry)].name, name))
      return headerNames_[static_cast<std::size_t>(entry)].line;
  }
}

std::string_view FormModel::PathOf(int line) const {
  const std::string_view text = Line(line);
  return Trimmed(text.substr(0, text.find('=')));
}

std::string_view FormModel::ValueOf(int line) const {
  const std::string_view text = Line(line);
  return Trimmed(text.substr(text.find('=') + 1));
}

bool FormModel::Gives(int surveyed, std::string_view path) const {
  if (surveyed < 0) return false;
  for (int p = surveyed_[static_cast<std::size_t>(surveyed)].firstProperty; p >= 0;
       p = properties_[static_cast<std::size_t>(p)].next)
    if (SameText(PathOf(properties_[static_cast<std::size_t>(p)].line), path)) return true;
  return false;
}

std::string_view FormModel::GivenValue(int surveyed, std::string_view path) const {
  if (surveyed < 0) return {};
  for (int p = surveyed_[static_cast<std::size_t>(surveyed)].firstProperty; p >= 0;
       p = properties_[static_cast<std::size_t>(p)].next)
    if (SameText(PathOf(properties_[static_cast<std::size_t>(p)].line), path))
      return ValueOf(properties_[static_cast<std::size_t>(p)].line);
  return {};
}

}  // namespace quarlin
