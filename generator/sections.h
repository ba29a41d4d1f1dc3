// The generated code in the order it is read, as sections that are appended to while the form is
// translated, and rendered into the right pane's lines when the run ends, asks a question or
// fails. A section is text in pieces of about a megabyte, each line followed by CR LF, and the
// records of its lines: the last rendering hands the pieces to the output whole, which keeps
// them as they are and writes them out with their line ends in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/line_list.h"

namespace quarlin {

class Section {
 public:
  void Add(std::string_view line) {
    Text().append(line);
    End();
  }
  // A line made piece by piece: append to Text(), then End() it.
  std::string& Text() {
    if (!parts_.empty()) return parts_.back().Text();
    if (!lineOpen_) {
      if (pieces_.empty() || pieces_.back().size() >= pieceSize_) NewPiece();
      lineStart_ = pieces_.back().size();
      lineOpen_ = true;
    }
    return pieces_.back();
  }
  void End() {
    if (!parts_.empty()) return parts_.back().End();
    std::string& piece = pieces_.back();
    if (lines_.size() == lines_.capacity()) Reserve(2 * lines_.size());
    lines_.push_back({static_cast<std::uint32_t>(pieces_.size() - 1), static_cast<std::uint32_t>(lineStart_),
                      static_cast<std::uint32_t>(piece.size() - lineStart_)});
    // The line's end as the file holds it, which the output's chunks then hand on as they are.
    piece.push_back('\r');
    piece.push_back('\n');
    lineOpen_ = false;
  }

  int Count() const {
    int count = static_cast<int>(lines_.size());
    for (const Section& part : parts_) count += part.Count();
    return count;
  }
  std::string_view Line(int index) const {
    if (static_cast<std::size_t>(index) >= lines_.size() && !parts_.empty()) {
      index -= static_cast<int>(lines_.size());
      for (const Section& part : parts_) {
        if (index < part.Count()) return part.Line(index);
        index -= part.Count();
      }
    }
    const LineList::Span& line = lines_[static_cast<std::size_t>(index)];
    return {pieces_[line.chunk].data() + line.offset, line.size};
  }
  // Visits the lines from `first` on, in order.
  template <typename Visitor>
  void Visit(int first, Visitor&& visit) const {
    const int count = Count();
    for (int i = first; i < count; ++i) visit(Line(i));
  }
  // Takes the pieces and lines of `other` over to the end of this one, its first `skip` lines
  // left out; `other` is empty after.
  void Append(Section&& other, std::size_t skip = 0);
  // Takes the whole of `other` over after this one's lines without copying its records: its
  // pieces and records reach the output as a run of their own. Lines written after it go on at
  // its end.
  void Adopt(Section&& other);
  // Hands the pieces and their lines over to the end of `output`; the section is empty after.
  void MoveInto(LineList& output);
  // Room for the records of `lines` lines in all.
  void Reserve(std::size_t lines);

 private:
  void NewPiece();

  // A piece is begun once the last one holds pieceSize_ characters, each twice as large as the
  // one before up to a few megabytes; a line never spans two.
  std::size_t pieceSize_ = 0;
  std::vector<std::string> pieces_;
  LineList::Spans lines_;  // in the pieces, as the output keeps them
  std::size_t lineStart_ = 0;
  bool lineOpen_ = false;
  std::vector<Section> parts_;  // taken over whole after these lines (Adopt)
};

enum class SectionName {
  UnitHead,      // unit mode: the interface with its uses clause, up to "implementation"
  MoreUses,      // unit mode: the implementation's uses clause, for units the code needs besides
  Comment,       // the header comment naming the form file
  Procedure,     // the procedure line
  TypeHead,      // "type" and THex, once binary data is written
  ArrayTypes,    // the array type of each binary constant
  TypeEnd,       // the empty line after them
  Const,         // "const" and the binary constants
  VarHead,       // "Var"
  VarStream,     // MStream, once binary data is written
  Declarations,  // the form and every component
  Reader,        // the nested ReadBinaryProperty
  HexFunction,   // the nested HexToStream
  Body,          // Begin, the form's creation and every component's block
  Closing,       // what ends the procedure (and the unit)
  Count
};

class Sections {
 public:
  explicit Sections(LineList& output) : output_(output) {}

  Section& operator[](SectionName name) { return sections_[static_cast<std::size_t>(name)]; }
  const Section& operator[](SectionName name) const { return sections_[static_cast<std::size_t>(name)]; }

  // A line written at the end of the body that what comes next may still take back (the
  // property line a list or binary value begins on); shown at the end when the output is shown.
  void SetPending(std::string line) {
    pending_ = std::move(line);
    hasPending_ = true;
  }
  bool HasPending() const { return hasPending_; }
  void DropPending() { hasPending_ = false; }
  // The pending line is written into the body for good.
  void KeepPending() {
    if (!hasPending_) return;
    hasPending_ = false;
    (*this)[SectionName::Body].Add(pending_);
  }

  // Brings the output up to the sections as they stand, the pending line last. The output holds
  // what the last call left there.
  void Show();
  // The last Show of a run: the output becomes the sections' lines, their pieces handed over
  // whole, and the sections are empty after.
  void ShowLast();

 private:
  LineList& output_;
  std::array<Section, static_cast<std::size_t>(SectionName::Count)> sections_;
  std::array<int, static_cast<std::size_t>(SectionName::Count)> shown_{};
  std::string pending_;
  bool hasPending_ = false;
  bool pendingShown_ = false;
};

}  // namespace quarlin
