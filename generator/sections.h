// The generated code in the order it is read, as sections that are appended to while the form is
// translated, and rendered into the right pane's lines when the run ends, asks a question or
// fails. A section is a buffer of text with the ends of its lines, kept in pieces of about a
// megabyte so that the last rendering can give each back once its lines are in the output.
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
    if (!lineOpen_) {
      if (chunks_.empty() || chunks_.back().text.size() >= kChunkSize) {
        chunks_.emplace_back();
        chunks_.back().first = count_;
        chunks_.back().text.reserve(kChunkSize + 256);
      }
      lineOpen_ = true;
    }
    return chunks_.back().text;
  }
  void End() {
    Chunk& chunk = chunks_.back();
    chunk.ends.push_back(chunk.text.size());
    ++count_;
    lineOpen_ = false;
  }

  int Count() const { return count_; }
  std::string_view Line(int index) const;
  // Visits the lines from `first` on, in order; with `release`, gives back the room of every
  // piece once visited, and the section is empty after.
  template <typename Visitor>
  void Visit(int first, bool release, Visitor&& visit);

 private:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;
  struct Chunk {
    int first = 0;  // the index of its first line
    std::string text;
    std::vector<std::size_t> ends;
  };
  std::vector<Chunk> chunks_;
  int count_ = 0;
  bool lineOpen_ = false;
};

template <typename Visitor>
void Section::Visit(int first, bool release, Visitor&& visit) {
  for (Chunk& chunk : chunks_) {
    const int lines = static_cast<int>(chunk.ends.size());
    for (int i = std::max(0, first - chunk.first); i < lines; ++i) {
      const std::size_t begin = i == 0 ? 0 : chunk.ends[static_cast<std::size_t>(i) - 1];
      visit(std::string_view(chunk.text).substr(begin, chunk.ends[static_cast<std::size_t>(i)] - begin));
    }
    if (release) {
      std::string().swap(chunk.text);
      std::vector<std::size_t>().swap(chunk.ends);
    }
  }
  if (release) {
    chunks_.clear();
    count_ = 0;
  }
}

enum class SectionName {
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
  void Show() { Render(false); }
  // The last Show of a run: the sections give their room back as their lines go into the output.
  void ShowLast() { Render(true); }
  // The output already holds the lines of `part` added since it was last shown (the uses clause
  // that ImportUses copied there).
  void Shown(SectionName name) { shown_[static_cast<std::size_t>(name)] = (*this)[name].Count(); }

 private:
  void Render(bool release);

  LineList& output_;
  std::array<Section, static_cast<std::size_t>(SectionName::Count)> sections_;
  std::array<int, static_cast<std::size_t>(SectionName::Count)> shown_{};
  std::string pending_;
  bool hasPending_ = false;
  bool pendingShown_ = false;
};

}  // namespace quarlin
