#include "support/line_list.h"

#include <iterator>
#include <utility>

#include "support/errors.h"

namespace quarlin {

namespace {
// Past this many segments the two smallest neighbours are merged.
constexpr std::size_t kMaxSegments = 32;
}  // namespace

void LineList::Check(int index, int limit) const {
  if (index < 0 || index >= limit) throw EListError();
}

LineList::Where LineList::Locate(int index) const {
  int segment = cachedSegment_;
  int start = cachedStart_;
  if (segment >= static_cast<int>(segments_.size()) || start > index) {
    segment = 0;
    start = 0;
  }
  // The last segment is where appends and deletions of the last line happen.
  const int lastSize = static_cast<int>(segments_.back().size());
  if (index >= count_ - lastSize) {
    segment = static_cast<int>(segments_.size()) - 1;
    start = count_ - lastSize;
  }
  while (index >= start + static_cast<int>(segments_[segment].size())) {
    start += static_cast<int>(segments_[segment].size());
    ++segment;
  }
  cachedSegment_ = segment;
  cachedStart_ = start;
  return {segment, index - start};
}

const std::string& LineList::Get(int index) const {
  Check(index, count_);
  const Where w = Locate(index);
  return segments_[w.segment][w.offset];
}

void LineList::Put(int index, std::string line) {
  Check(index, count_);
  const Where w = Locate(index);
  segments_[w.segment][w.offset] = std::move(line);
}

void LineList::Add(std::string line) {
  if (segments_.empty()) segments_.emplace_back();
  segments_.back().push_back(std::move(line));
  ++count_;
}

void LineList::Insert(int index, std::string line) {
  Check(index, count_ + 1);
  if (index == count_) {
    Add(std::move(line));
    return;
  }
  if (index == 0) {
    // A new first segment; the old first one keeps its lines in place.
    segments_.insert(segments_.begin(), std::vector<std::string>{});
    segments_.front().push_back(std::move(line));
  } else {
    // Prefer the segment that ends at `index`: the insertion is then an append.
    const Where w = Locate(index - 1);
    auto& segment = segments_[w.segment];
    const int split = w.offset + 1;
    if (split < static_cast<int>(segment.size())) {
      std::vector<std::string> tail(std::make_move_iterator(segment.begin() + split),
                                    std::make_move_iterator(segment.end()));
      segment.erase(segment.begin() + split, segment.end());
      segments_.insert(segments_.begin() + w.segment + 1, std::move(tail));
    }
    segments_[w.segment].push_back(std::move(line));
  }
  ++count_;
  cachedSegment_ = 0;
  cachedStart_ = 0;
  if (segments_.size() > kMaxSegments) Compact();
}

void LineList::Delete(int index) {
  Check(index, count_);
  const Where w = Locate(index);
  auto& segment = segments_[w.segment];
  segment.erase(segment.begin() + w.offset);
  --count_;
  if (segment.empty() && segments_.size() > 1) segments_.erase(segments_.begin() + w.segment);
  cachedSegment_ = 0;
  cachedStart_ = 0;
  if (count_ == 0) Clear();
}

void LineList::Clear() {
  segments_.clear();
  count_ = 0;
  cachedSegment_ = 0;
  cachedStart_ = 0;
}

void LineList::Assign(std::vector<std::string> lines) {
  Clear();
  count_ = static_cast<int>(lines.size());
  if (count_ > 0) segments_.push_back(std::move(lines));
}

std::vector<std::string> LineList::ToVector() const {
  std::vector<std::string> all;
  all.reserve(static_cast<std::size_t>(count_));
  ForEach([&](const std::string& line) { all.push_back(line); });
  return all;
}

void LineList::Compact() {
  std::size_t best = 0;
  std::size_t bestSize = static_cast<std::size_t>(-1);
  for (std::size_t i = 0; i + 1 < segments_.size(); ++i) {
    const std::size_t size = segments_[i].size() + segments_[i + 1].size();
    if (size < bestSize) {
      best = i;
      bestSize = size;
    }
  }
  auto& into = segments_[best];
  auto& from = segments_[best + 1];
  into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  cachedSegment_ = 0;
  cachedStart_ = 0;
}

}  // namespace quarlin
