#include "generator/sections.h"

#include <algorithm>

#include "support/large_pages.h"

namespace quarlin {

namespace {
constexpr std::size_t kFirstPiece = std::size_t{64} << 10;
constexpr std::size_t kLargestPiece = std::size_t{8} << 20;
// Room past the piece's size, so that the line that fills it fits without a copy.
constexpr std::size_t kPieceSlack = 4096;
}  // namespace

void Section::NewPiece() {
  pieceSize_ = pieceSize_ == 0 ? kFirstPiece : std::min(2 * pieceSize_, kLargestPiece);
  std::string& piece = pieces_.emplace_back();
  piece.reserve(pieceSize_ + kPieceSlack);
  AdviseLargePages(piece.data(), piece.capacity());
}

void Section::Reserve(std::size_t lines) {
  if (!parts_.empty()) return parts_.back().Reserve(lines);
  if (lines <= lines_.capacity()) return;
  lines_.reserve(std::max<std::size_t>(lines, 256));
  AdviseLargePages(lines_.data(), lines_.capacity() * sizeof(LineList::Span));
}

void Section::Adopt(Section&& other) {
  if (!parts_.empty()) return parts_.back().Adopt(std::move(other));
  parts_.push_back(std::move(other));
  other = Section();
}

void Section::Append(Section&& other, std::size_t skip) {
  if (!parts_.empty()) return parts_.back().Append(std::move(other), skip);
  if (other.lines_.size() > skip) {
    const auto base = static_cast<std::uint32_t>(pieces_.size());
    for (std::string& piece : other.pieces_) pieces_.push_back(std::move(piece));
    const std::size_t lines = lines_.size() + other.lines_.size() - skip;
    if (lines > lines_.capacity()) Reserve(std::max(lines, 2 * lines_.capacity()));
    for (std::size_t k = skip; k < other.lines_.size(); ++k) {
      LineList::Span line = other.lines_[k];
      line.chunk += base;
      lines_.push_back(line);
    }
    // Lines written after these go on in the last piece taken over.
    pieceSize_ = other.pieceSize_;
  }
  other.pieces_.clear();
  LineList::Spans().swap(other.lines_);  // its room goes as this one's fills
  other.pieceSize_ = 0;
}

void Section::MoveInto(LineList& output) {
  output.AddTexts(std::move(pieces_), std::move(lines_));
  pieces_.clear();
  lines_.clear();
  pieceSize_ = 0;
  lineOpen_ = false;
  for (Section& part : parts_) part.MoveInto(output);
  parts_.clear();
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
