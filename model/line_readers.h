// How the model reads the form text: each line classified once, and the classification fed to a
// small reader for each concern, line after line: the headers by name, the search for a
// component's own Caption or Text line, the compilable output's survey, and the translation's
// reading into elements and components. The survey and the translation follow rules of their own
// (the survey steps over blank lines and takes a value's "(" or "{" from the end of its property
// line alone), so each keeps its own stacks of what is open.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/form_model.h"

namespace quarlin::form_reading {

struct Found;

// What every reading of a line looks at, found once.
struct ClassifiedLine {
  int index = 0;
  std::string_view line;
  std::size_t lead = std::string_view::npos;    // its first character that is no blank; npos for none
  std::size_t equals = std::string_view::npos;  // its first "="; npos for none
  std::size_t headerWord = 0;  // the length of the header word at `lead` (HeaderWordLength), 0 for none
  std::string_view text;       // from `lead` on; empty for a line of blanks
  bool Blank() const { return lead == std::string_view::npos; }
  bool HasEquals() const { return equals != std::string_view::npos; }
};
ClassifiedLine Classify(std::string_view line, int index);

// The name, class and header word of the header `line`; a nameless object gets the next UnnamedN
// number of `unnamedCounter`.
void ParseHeader(std::string_view line, Component& component, int& unnamedCounter);
// The class the survey reads from a header line whose header word ends at `word`.
std::string_view HeaderClass(std::string_view line, std::size_t word);

// GivesText: the objects whose own property lines are still looked through for a Caption or Text
// line of their own. Every line after a header is looked at, whatever it is part of: a line
// without "=" that starts a header, or an end line less indented than the object's own lines,
// ends the search; an item's "end" inside a collection is indented deeper and does not.
class TextSearch {
 public:
  // Component `component`'s own lines are indented `depth`.
  void Start(int component, std::size_t depth) { open_.push_back({component, depth}); }
  void Read(const ClassifiedLine& line, Found& found);
  // The components of a part, counted from its own, follow `before` components of the parts
  // before it.
  void Shift(int before) {
    for (Open& open : open_)
      if (open.component > 0) open.component += before;
  }

 private:
  struct Open {
    int component;
    std::size_t depth;
  };
  std::vector<Open> open_;
};

// The compilable output's survey: each component's class, parent and own property lines.
class Survey {
 public:
  // Reads a line that is no line of blanks; the survey entry of a header it begins, else -1.
  int Read(const ClassifiedLine& line, Found& found);
  bool BetweenChildren() const { return open_.size() == 1 && collections_.empty() && !inList_ && !inBinary_; }

 private:
  std::vector<int> open_{0};
  std::vector<bool> collections_;  // an item open in each collection around the line
  bool inList_ = false, inBinary_ = false;
  int listDepth_ = 0;
};

// Where the translation's reading stands between two lines.
struct TranslationState {
  bool inList = false, inBinary = false;
  int blockStart = -1;
  int listDepth = 0;
  bool listNested = false;
  std::vector<bool> collections;  // an item open in each collection around the line
  std::vector<int> open{0};       // the components open around the line
};

// The translation's reading: the elements in line order and the components they create.
class Translation {
 public:
  // Without a rule, the property lines whose list the compilable output's rule may take otherwise
  // open their lists, and where the reading stood before each is kept (Found::candidates).
  Translation(const FormModel::ListRule* rule, TextSearch& texts, TranslationState state = {})
      : rule_(rule), texts_(texts), s_(std::move(state)) {}
  // `surveyed`: the survey entry of a header the line begins, -1 for none.
  void Read(const ClassifiedLine& line, Found& found, int surveyed);
  bool ValueOpen() const { return s_.inList || s_.inBinary; }
  bool BetweenChildren() const { return !ValueOpen() && s_.collections.empty() && s_.open.size() == 1; }

 private:
  Element& Add(Found& found, ElementKind kind, int line);
  void OpenBlock(Found& found, int start, int line);
  void EndBlock(Found& found, ElementKind kind, int line);
  void ReadPropertyLine(const ClassifiedLine& line, Found& found);
  void ReadObjectOrEnd(const ClassifiedLine& line, Found& found, int surveyed);

  const FormModel::ListRule* const rule_;
  TextSearch& texts_;
  TranslationState s_;
};

// A property line ending with "(" whose list the compilable output's rule may take otherwise
// (FormModel::ListRule), and where the reading stood before it.
struct Candidate {
  int line;
  int surveyed;  // the survey entry of the component it belongs to
  std::size_t elements, components;  // the elements and components read before it
  int unnamed;
  TranslationState translation;
  TextSearch texts;
};

// What reading the lines, or a part of them, finds. Indexes of components and survey entries
// count from the part's own, whose entry 0 stands for the form; lines are those of the whole
// text.
struct Found {
  FillLaterVector<Element> elements;
  FillLaterVector<Component> components;
  FillLaterVector<SurveyedComponent> surveyed;
  FillLaterVector<FormModel::Property> properties;
  FillLaterVector<FormModel::HeaderName> headers;
  int unnamed = 0;  // the UnnamedN numbers given so far
  bool listRuleCandidates = false;
  bool valueOpen = false;  // a list or binary value is open after the last line read
  // The part ended between two children of the form: no value, collection, item or object but
  // the form open, in the translation's reading and in the survey's.
  bool betweenChildren = false;
  // The property lines whose list the compilable output's rule may take otherwise.
  std::vector<Candidate> candidates;
};

// Reads the lines from `candidate`'s on into `found` again, by `rule`: the translation and the
// search for a component's own text, from where they stood before the candidate. The survey,
// read already, stays: a header's entry in `survey` is the one of its line.
void ReadAgainFrom(const LineList::Reader& lines, const Candidate& candidate, const FormModel::ListRule& rule,
                   const FillLaterVector<SurveyedComponent>& survey, Found& found);

// Reads the lines [first, last) of `lines`, whose translation begins at line `start`, into `found`.
class LineReader {
 public:
  LineReader(const LineList::Reader& lines, int start, const FormModel::Reading& reading, Found& found)
      : lines_(lines), start_(start), surveying_(reading.survey), found_(found), translation_(nullptr, texts_) {}
  void ReadLines(int first, int last);

 private:
  const LineList::Reader& lines_;
  const int start_;
  const bool surveying_;
  Found& found_;
  TextSearch texts_;
  Survey survey_;
  Translation translation_;
};

}  // namespace quarlin::form_reading
