#include "generator/sections.h"

namespace quarlin {

void Section::NewPiece() {
  pieces_.emplace_back().reserve(kPieceSize + 256);
}

void Section::MoveInto(LineList& output) {
  output.AddTexts(std::move(pieces_), std::move(lines_));
  pieces_.clear();
  lines_.clear();
  lineOpen_ = false;
}

void Sections::Show() {
  if (pendingShown_) output_.Delete(output_.Count() - 1);
  pendingShown_ = false;
  int at = 0;
  for (std::size_t p = 0; p < sections_.size(); ++p) {
    const Section& section = sections_[p];
    at += shown_[p];
    section.Visit(shown_[p], [&](std::string_view line) {
      if (at == output_.Count()) output_.Add(line);
      else output_.Insert(at, line);
      ++at;
    });
    shown_[p] = section.Count();
  }
  if (hasPending_) {
    output_.Add(pending_);
    pendingShown_ = true;
  }
}

void Sections::ShowLast() {
  // The output holds the lines shown so far, which are the first lines of each section: all of
  // it is the sections' again.
  output_.Clear();
  for (std::size_t p = 0; p < sections_.size(); ++p) {
    sections_[p].MoveInto(output_);
    shown_[p] = 0;
  }
  pendingShown_ = false;
  if (hasPending_) {
    output_.Add(pending_);
    pendingShown_ = true;
  }
}

}  // namespace quarlin
