// The translation of the form's elements into the body of the procedure, which both outputs
// share: property lines become assignments in the innermost component's with-block, object lines
// open a component's block, end lines close blocks, lists and binary data are written once their
// last line is reached, collection items become with-blocks on the collection's Add. What the
// default and the compilable output write differently, each writer writes in its own way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator/prompts.h"
#include "generator/sections.h"
#include "generator/settings.h"
#include "model/form_model.h"

namespace quarlin {

// What a run tells besides the code.
struct RunRecord {
  int componentCount = 0;
  bool sawAncestorParts = false;
  std::vector<std::string> notices;
  // The unit's own uses clause names Variants.
  bool usesNameVariants = false;
  // The names the unit's own uses clause holds, in lower case; and the units the code needs
  // there besides (the compilable output's), for the implementation's uses clause.
  std::vector<std::string> usesNames;
  std::vector<std::string> neededUnits;
};

class ProcedureWriter {
 public:
  ProcedureWriter(const FormModel& model, const Settings& settings, Prompts& prompts, Sections& sections,
                  RunRecord& record);
  virtual ~ProcedureWriter() = default;

  // The body after the form's with-line: every element, then what is set once every component
  // exists.
  void WriteBody();

  // A large form's body is written in parts by writers of their own (body_parts.h): this one
  // writes the elements [begin, end). A part but the first begins with the object line of a
  // child of the form, where the walk stands between two children of the form (their blocks
  // closed, nothing pending, open or held), its binary constants numbered from `firstConstant`.
  void WritePart(std::size_t begin, std::size_t end, bool first, int firstConstant);
  // Where the part's walk ended, for the join.
  struct PartEnd {
    bool betweenChildren;  // between two children of the form
    int nextConstant;      // the number the next binary constant gets
    // It wrote what comes once a run: THex with HexToStream, MStream and "const"; the nested
    // ReadBinaryProperty.
    bool wroteHexType, wroteReader;
    // The notices a run gives only once, by their index in the record's notices and what they
    // are of: a part gives them once for itself, and the parts joined keep the first.
    const std::vector<std::pair<std::size_t, std::string>>* onceNotices;
  };
  PartEnd EndOfPart() const;
  // The last part's writer takes over what the writer of each part before it leaves to the end
  // (the forward references, and what the writer sets once every component exists), before its
  // own, then finishes the body.
  virtual void TakeFinalsOf(ProcedureWriter& before);
  void Finish();

 protected:
  // The lines that create component `index` named `name`, its with-line and what follows it.
  virtual void OpenComponent(int index, const std::string& name) = 0;
  // A collection at `path` opens in the current block (`empty`: it has no items, "<>").
  virtual void CollectionOpened(std::string_view path, bool empty) { (void)path, (void)empty; }
  // What adds an item to the innermost collection, at `collection`; an item opens in it; the
  // innermost collection ends.
  virtual std::string AddedItem(std::string_view collection) { return std::string(collection) + ".Add"; }
  virtual void ItemOpened() {}
  virtual void CollectionClosed() {}
  // A property line of the collection item open: true when the writer has dealt with it itself.
  virtual bool OwnItemProperty(const PropertyLine& property, bool event) {
    (void)property, (void)event;
    return false;
  }
  // Whether the property line sets an event.
  virtual bool EventProperty(const PropertyLine& property) const { return property.Event(); }
  // Outside collections: true when the writer has dealt with the property line itself; else it
  // may have given the line to assign instead, from its path on, in `rewritten` (the line's own
  // when left empty) and marked it an event.
  virtual bool OwnProperty(const PropertyLine& property, std::string& rewritten, bool& event) {
    (void)property, (void)rewritten, (void)event;
    return false;
  }
  // Appends what an assignment of `text` (whose "=" is at `equals`) says after its ":".
  virtual void AppendValue(std::string& out, std::string_view text, std::size_t equals) {
    out.append(text.substr(equals));
  }
  // The items of the list on lines first + 1 to last, owned by `prefix`, whose property line is
  // indented `indentation`.
  virtual void WriteListItems(const std::string& prefix, int first, int last, std::size_t indentation);
  // Binary data at `path` is read through a component stream rather than by LoadFromStream.
  virtual bool Streamed(std::string_view path) const {
    (void)path;
    return false;
  }
  // The form's block is open, before its first property line.
  virtual void FormOpened() {}
  // Lines held back to the end of the current with-block, and those written after it.
  virtual void WriteHeld() {}
  virtual void WriteAfterBlock() {}
  // What is set once every component exists, before the forward references.
  virtual void WriteFinal() {}

  // Writes a line of these pieces at the end of the body.
  template <typename... Pieces>
  void Write(const Pieces&... pieces) {
    sections_.KeepPending();
    std::string& text = body_.Text();
    (text.append(std::string_view(pieces)), ...);
    body_.End();
  }
  // Appends to `out` the assignment of the property line `text` (whose first "=" is at `equals`,
  // when known) in the current block; false, with nothing appended, when the settings leave it
  // out.
  bool Assignment(std::string_view text, bool event, std::string& out, std::size_t equals = std::string_view::npos);
  // The binary value on lines `first` to `last` (one line for a value that fits on it).
  void WriteBinaryValue(int first, int last) { Binary(first, last); }
  // The text of list item line `k` of a list whose property line is indented `indentation`.
  std::string_view ListItem(int k, int last, std::size_t indentation) const;
  // The component whose block is open, and its name in the code.
  int Owner() const { return open_.back(); }
  const std::string& OwnerName() const { return names_.back(); }
  const std::string& FormName() const { return names_.front(); }
  // The name in the code of the component whose block the current one opens in.
  const std::string& ParentName() const { return names_[names_.size() - 2]; }
  int Line() const { return line_; }
  // The paths of the collections open around the current line, the innermost last.
  const std::vector<std::string_view>& OpenCollections() const { return collections_; }
  // A notice for the record; `once` names what it tells of where the run tells it once.
  void Notice(std::string text, std::string once = {});
  // Lines are held back to the end of the current with-block.
  virtual bool Holding() const { return false; }

  const FormModel& model_;
  const Settings& settings_;
  Prompts& prompts_;
  Sections& sections_;
  Section& body_;
  RunRecord& record_;
  // Four blanks in a component's block, two more for each collection item open around them.
  std::string indent_ = "    ";

 private:
  void WriteElements(std::size_t begin, std::size_t end);
  bool BetweenChildren() const;
  void Property(const Element& element, bool claimed);
  void CreateComponent(int index);
  void EndValue(const Element& element, bool list);
  void StringList(int first, int last);
  void Binary(int first, int last);
  bool Include(Inclusion inclusion, Message (*question)(const std::string& object), int first);
  bool DeferForwardReference(const PropertyLine& property, int line);
  void NoteOtherForm(const PropertyLine& property, int line);
  void SetItemDepth(std::size_t depth) { indent_.assign(4 + 2 * depth, ' '); }

  std::vector<int> open_;
  std::vector<std::string> names_;
  std::vector<std::string_view> collections_;  // the paths of the collections open
  int line_ = 0;
  // The last object or end line was an end line: its with-block is closed already.
  bool justClosed_ = false;
  // The form text line whose assignment is the body's last line, or -1. A value is written only
  // when it is the one its value began on, so that nothing else is ever taken back.
  int assignedLine_ = -1;
  // The parts of the property line read last, which opens the list or binary value written.
  PropertyLine assigned_;
  int valueStart_ = -1;
  // The value being read began on a property line whose assignment was written (the pending
  // line).
  bool valueHasLine_ = false;
  bool hexTypePending_ = true;
  bool readerPending_ = true;
  int hexConstCounter_ = 1;
  std::string digits_;
  std::vector<std::string> deferred_;
  std::vector<std::string> otherForms_;  // those NoteOtherForm noted, in lower case
  std::vector<std::pair<std::size_t, std::string>> onceNotices_;
};

}  // namespace quarlin
