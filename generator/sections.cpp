#include "generator/sections.h"

#include <algorithm>

namespace quarlin {

std::string_view Section::Line(int index) const {
  const auto chunk = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                      [](int line, const Chunk& c) { return line < c.first; }) -
                     1;
  const auto i = static_cast<std::size_t>(index - chunk->first);
  const std::size_t begin = i == 0 ? 0 : chunk->ends[i - 1];
  return std::string_view(chunk->text).substr(begin, chunk->ends[i] - begin);
}

void Sections::Render(bool release) {
  if (pendingShown_) output_.Delete(output_.Count() - 1);
  pendingShown_ = false;
  int at = 0;
  for (std::size_t p = 0; p < sections_.size(); ++p) {
    Section& section = sections_[p];
    at += shown_[p];
    const int count = section.Count();
    section.Visit(shown_[p], release, [&](std::string_view line) {
      if (at == output_.Count()) output_.Add(std::string(line));
      else output_.Insert(at, std::string(line));
      ++at;
    });
    shown_[p] = release ? 0 : count;
  }
  if (hasPending_) {
    output_.Add(pending_);
    pendingShown_ = true;
  }
}

}  // namespace quarlin
