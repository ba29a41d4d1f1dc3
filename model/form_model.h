// The form as the generator sees it: the form text read once into its components and, in line
// order, the elements the translation meets (property lines, the ends of lists and binary data,
// collections and their items, object and end lines). What the outputs need to know about the
// form besides (which objects give a text, what the compilable output's survey finds, where each
// name's header stands) is found in the same reading.
//
// The rules are those of the form text as the generator has always read it, quirks included: a
// property line is any line holding "=", an object line is told by its first six non-blank
// characters, a list holds every line up to the ")" that closes it, a line that is neither and
// holds no quote begins binary data, text without a header is the block of a made-up form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/property_line.h"
#include "readers/form_text.h"
#include "support/fill_later.h"
#include "support/line_list.h"

namespace quarlin {

namespace form_reading {
struct Candidate;
struct Found;
}

enum class ElementKind : std::uint8_t {
  Property,          // a line holding "=": an assignment of the innermost object
  PropertyInBinary,  // a line holding "=" while binary data is open: stepped over
  Collection,        // "Path = <": a collection, whose items follow
  EmptyCollection,   // "Path = <>"
  ItemOpen,          // "item" in a collection
  ItemEnd,           // "end" of an item, or "end>", which also ends its collection
  BlockOpen,         // a list or binary value begins; `first` is the line that opened it
  ListEnd,           // the ")" that closes a list
  NestedListEnd,     // the ")" that closes a list holding lists or binary data
  BinaryEnd,         // the "}" that closes binary data
  Object,            // an object line; `component` is the one it creates, -1 for none
  End,               // an end line
};

struct Element {
  ElementKind kind;
  // Property: the line ends with "(" and opens a list. ItemEnd: the line is "end>".
  bool flag = false;
  union {
    // ItemOpen, ItemEnd: how many collections are open around it, itself counted.
    std::uint16_t depth = 0;
    // Property, PropertyInBinary, Collection, EmptyCollection: where the path begins in the
    // line (PropertyLine::lead); kFarLead where that is kFarLead blanks in or further.
    std::uint16_t lead;
  };
  int line = 0;
  union {
    // BlockOpen and the ends of values: the line the value began on (-1 when it began before
    // the first line translated). Object: the component, -1 for a line that names none.
    int first = -1;
    // Property, PropertyInBinary, Collection, EmptyCollection: where its first "=" stands in
    // the line (PropertyLine::equals).
    int equals;
  };
  static constexpr std::uint16_t kFarLead = 0xFFFF;
  bool IsPropertyLine() const {
    return kind == ElementKind::Property || kind == ElementKind::PropertyInBinary ||
           kind == ElementKind::Collection || kind == ElementKind::EmptyCollection;
  }
};

enum class HeaderWord : std::uint8_t {
  Object,     // "object" as the first word
  Inherited,  // the ancestor form's components an inherited form changes
  Inline,     // a frame placed on the form
  Elsewhere,  // no header word first: the "object" found later in the line
  None,       // the made-up form of text without a header
};

// One component the translation creates, the form being the first.
struct Component {
  std::string_view name;       // as the header gives it; empty for a nameless object
  std::string_view className;  // what follows ": " (or the header word, for a nameless one)
  int unnamed = 0;             // N of the name UnnamedN made up for a nameless object, else 0
  HeaderWord word = HeaderWord::Object;
  int parent = -1;
  int headerLine = -1;  // -1 for the made-up form
  int endLine = -1;     // -1 when no end line closes it
  int surveyed = -1;    // its entry in the survey (SurveyedComponent), -1 when the survey has none
  // A Caption or Text line of its own stands among its property lines (at two blanks deeper
  // than its header, before its first child or end line): the default output's rule.
  bool givesTextLine = false;
  // The name the generated code uses for it.
  std::string CodeName() const { return unnamed > 0 ? "Unnamed" + std::to_string(unnamed) : std::string(name); }
};

// What the compilable output's survey finds of one component: its own property lines, read by
// rules of their own (blank lines are stepped over; a value's "(" or "{" is the last character of
// its property line; lines in collections belong to no component).
struct SurveyedComponent {
  std::string_view className;  // trimmed, as the header gives it
  int parent = -1;             // the survey entry of its parent, -1 for the form
  int headerLine = -1;
  bool givesText = false;  // a Caption or Text line of its own, in any letter case
  bool givesWidth = false, givesHeight = false;
  bool constrained = false;  // Constraints lines of its own
  bool left = false, top = false;
  int firstProperty = -1;  // into FormModel::SurveyedProperty, chained by `next`
  int lastProperty = -1;
};

class FormModel {
 public:
  // What the compilable output decides of a property line that ends with "(" where the default
  // output opens a list: some it holds back or sets once every component exists, and its list
  // lines are then read as lines of their own (ApplyListRule).
  class ListRule {
   public:
    virtual ~ListRule() = default;
    // Whether the property line `property` of the surveyed component `surveyed` (-1 for one the
    // survey does not know) opens no list.
    virtual bool OpensNoList(int surveyed, const PropertyLine& property) const = 0;
  };

  struct Reading {
    // The survey of the compilable output is made (Surveyed(); else only the form's entry).
    bool survey = false;
  };
  // Reads `text` (whose lines must outlive the model and not change), a large form on up to
  // `threads` threads; the model is the same whatever they are. Raises EListError for text
  // without lines, as reading its first line does.
  FormModel(const FormText& text, const Reading& reading, unsigned threads = 1);
  // Lines whose 8-bit strings are in Windows-1252 (or ASCII).
  FormModel(const LineList& lines, const Reading& reading, unsigned threads = 1);
  explicit FormModel(const LineList& lines) : FormModel(lines, Reading{}) {}
  FormModel(FormModel&&) noexcept;
  FormModel& operator=(FormModel&&) noexcept;
  ~FormModel();

  int LineCount() const { return lines_.Count(); }
  std::string_view Line(int index) const { return lines_[index]; }
  // The code page of the 8-bit strings of the form text, the one it was read in.
  const CodePage& Page() const { return *page_; }

  // The first line translated: 1 after the form's header, 0 for the made-up form.
  int Start() const { return start_; }
  const FillLaterVector<Element>& Elements() const { return elements_; }
  // The form is component 0.
  const FillLaterVector<Component>& Components() const { return components_; }
  // Lists or binary data that never end: the one last opened is still open after the last line.
  bool ValueOpenAtEnd() const { return valueOpenAtEnd_; }
  // A property line ending with "(" whose path a ListRule may take otherwise (ItemIndex, a
  // position or size) stands outside collections.
  bool HasListRuleCandidates() const { return listRuleCandidates_; }
  // Reads the elements and components again from the first such line whose list `rule` takes
  // otherwise, by the rule, as though it had been known from the start; the lines before it, the
  // survey and the headers stay as they were read. The rule may look at the survey.
  void ApplyListRule(const ListRule& rule);

  // The survey; entry 0 is the form.
  const FillLaterVector<SurveyedComponent>& Surveyed() const { return surveyed_; }
  struct Property {
    int line;
    int next;
  };
  const FillLaterVector<Property>& SurveyedProperties() const { return properties_; }
  // The parts of a property line: of an element's (Element::IsPropertyLine), or of any line
  // holding "=" (a surveyed property's).
  PropertyLine PropertyOf(const Element& element) const;
  PropertyLine PropertyAt(int line) const { return SplitPropertyLine(Line(line)); }
  // Whether the surveyed component has a property line of that path, in any letter case.
  bool Gives(int surveyed, std::string_view path) const;
  // The value of its first property line of that path; empty when none.
  std::string_view GivenValue(int surveyed, std::string_view path) const;

  // The line of the first header that names `name` (in any letter case), -1 when none does.
  int HeaderLineOf(std::string_view name) const;

  // A header's name and line, as the model reads them.
  struct HeaderName {
    std::string_view name;
    int line;
  };

 private:
  struct Offsets {
    std::size_t elements, components, surveyed, properties, headers;
    int unnamed;
  };
  void Read(const Reading& reading, unsigned threads);
  bool ReadInParts(const Reading& reading, unsigned threads);
  // The parts read on threads of their own, taken over in order.
  void TakeParts(std::vector<form_reading::Found>& parts);
  void TakePart(form_reading::Found& part, const Offsets& at);
  void IndexHeaders(unsigned threads);

  LineList::Reader lines_;
  const CodePage* page_;
  int start_ = 0;
  // Sized at once and filled on the threads that read the parts of the lines.
  FillLaterVector<Element> elements_;
  FillLaterVector<Component> components_;
  FillLaterVector<SurveyedComponent> surveyed_;
  FillLaterVector<Property> properties_;
  bool valueOpenAtEnd_ = false;
  bool listRuleCandidates_ = false;
  std::vector<form_reading::Candidate> candidates_;

  // The headers by name, first come first kept: open-addressed tables of indexes into
  // headerNames_, -1 for an empty slot, one per shard of the hashes, each made on a thread of its
  // own; a shard's table starts at its entry of shardStarts_ and has a power of two of slots.
  FillLaterVector<HeaderName> headerNames_;
  std::vector<int> headerSlots_;
  std::vector<std::size_t> shardStarts_;
  unsigned shardBits_ = 0;  // 2^shardBits_ shards
  // A bit per hash of a name in the table: most values that look like names are not (alClient,
  // True, clBtnFace), and the filter turns nearly all of them away before the table is asked,
  // whose size would otherwise make every question a trip to memory on large forms.
  std::vector<std::uint64_t> headerFilter_;
};

}  // namespace quarlin
