// The generated code in the order it is read, as sections that are appended to while the form is
// translated, and rendered into the right pane's lines when the run ends, asks a question or
// fails. A section is one buffer of text with the ends of its lines.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/line_list.h"

namespace quarlin {

class Section {
 public:
  void Add(std::string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
  }
  // A line made piece by piece: append to Text(), then End() it.
  std::string& Text() { return text_; }
  void End() { ends_.push_back(text_.size()); }

  int Count() const { return static_cast<int>(ends_.size()); }
  std::string_view Line(int index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[static_cast<std::size_t>(index) - 1];
    return std::string_view(text_).substr(begin, ends_[static_cast<std::size_t>(index)] - begin);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

enum class Part {
  UnitHead,      // unit mode: the interface with its uses clause, up to "implementation"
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

  Section& operator[](Part part) { return parts_[static_cast<std::size_t>(part)]; }
  const Section& operator[](Part part) const { return parts_[static_cast<std::size_t>(part)]; }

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
    (*this)[Part::Body].Add(pending_);
  }

  // Brings the output up to the sections as they stand, the pending line last. The output holds
  // what the last call left there.
  void Show();
  // The output already holds the lines of `part` added since it was last shown (the uses clause
  // that ImportUses copied there).
  void Shown(Part part) { shown_[static_cast<std::size_t>(part)] = (*this)[part].Count(); }

 private:
  LineList& output_;
  std::array<Section, static_cast<std::size_t>(Part::Count)> parts_;
  std::array<int, static_cast<std::size_t>(Part::Count)> shown_{};
  std::string pending_;
  bool hasPending_ = false;
  bool pendingShown_ = false;
};

}  // namespace quarlin
