#include "support/line_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "support/errors.h"
#include "support/large_pages.h"
#include "support/parallel.h"

namespace quarlin {

namespace {
// Past this many segments the two smallest neighbours are merged.
constexpr std::size_t kMaxSegments = 32;
// The first chunk of characters, and the most a chunk grows to unless one line needs more.
constexpr std::size_t kFirstChunk = 16 << 10;
constexpr std::size_t kLargestChunk = 4 << 20;
// Characters left behind are copied away only past this many, so that small lists never are.
constexpr std::size_t kDeadBytesKept = 64 << 10;

// The offset of the first CR or LF at or after `at`, or the text's size.
std::size_t FindLineEnd(const char* text, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (ends != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(ends)));
  }
#endif
  for (; at < size; ++at)
    if (text[at] == '\r' || text[at] == '\n') return at;
  return size;
}

std::uint32_t Narrow(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a line of more than 4 GB");
  return static_cast<std::uint32_t>(size);
}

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

LineList::LineList(const LineList& other) {
  other.ForEach([&](std::string_view line) { Add(line); });
}

LineList& LineList::operator=(const LineList& other) {
  if (this != &other) {
    LineList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void LineList::NewChunk(std::size_t atLeast) {
  const std::size_t previous = chunks_.empty() ? 0 : chunks_.back().capacity();
  const std::size_t size = std::max(atLeast, std::clamp(previous * 2, kFirstChunk, kLargestChunk));
  Narrow(size);
  chunks_.emplace_back().reserve(size);
  chunkData_.push_back(chunks_.back().data());
  room_ = chunks_.back().capacity() - chunks_.back().size();
}

LineList::Line LineList::Store(std::string_view characters) {
  const std::uint32_t size = Narrow(characters.size());
  if (chunks_.empty() || size > room_) NewChunk(size);
  std::string& chunk = chunks_.back();
  const Line line{static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(chunk.size()), size};
  // Within the capacity reserved: the characters already there stay where they are.
  chunk.append(characters);
  room_ -= size;
  liveBytes_ += size;
  return line;
}

std::string_view LineList::Get(int index) const {
  Check(index, count_);
  const Where w = Locate(index);
  return View(segments_[w.segment][w.offset]);
}

void LineList::Put(int index, std::string_view line) {
  Check(index, count_);
  const Where w = Locate(index);
  Line& old = segments_[w.segment][w.offset];
  if (line.size() <= old.size) {
    // In the old line's place; memmove, as the new line may be a part of the old one.
    if (!line.empty()) std::memmove(chunkData_[old.chunk] + old.offset, line.data(), line.size());
    const std::size_t left = old.size - line.size();
    old.size = static_cast<std::uint32_t>(line.size());
    liveBytes_ -= left;
    Forget(left);
    return;
  }
  const Line stored = Store(line);
  Line& replaced = segments_[w.segment][w.offset];
  liveBytes_ -= replaced.size;
  const std::size_t left = replaced.size;
  replaced = stored;
  Forget(left);
}

void LineList::Add(std::string_view line) {
  const Line stored = Store(line);
  if (segments_.empty()) segments_.emplace_back();
  segments_.back().push_back(stored);
  ++count_;
}

void LineList::Insert(int index, std::string_view line) {
  Check(index, count_ + 1);
  if (index == count_) {
    Add(line);
    return;
  }
  const Line stored = Store(line);
  if (index == 0) {
    // A new first segment; the old first one keeps its lines in place.
    segments_.insert(segments_.begin(), Spans{stored});
  } else {
    // Prefer the segment that ends at `index`: the insertion is then an append.
    const Where w = Locate(index - 1);
    auto& segment = segments_[w.segment];
    const auto split = static_cast<std::ptrdiff_t>(w.offset) + 1;
    if (split < static_cast<std::ptrdiff_t>(segment.size())) {
      Spans tail(segment.begin() + split, segment.end());
      segment.erase(segment.begin() + split, segment.end());
      segments_.insert(segments_.begin() + w.segment + 1, std::move(tail));
    }
    segments_[w.segment].push_back(stored);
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
  const std::size_t size = segment[w.offset].size;
  segment.erase(segment.begin() + w.offset);
  --count_;
  liveBytes_ -= size;
  if (segment.empty() && segments_.size() > 1) segments_.erase(segments_.begin() + w.segment);
  cachedSegment_ = 0;
  cachedStart_ = 0;
  if (count_ == 0) {
    Clear();
    return;
  }
  Forget(size);
}

void LineList::Clear() {
  segments_.clear();
  count_ = 0;
  cachedSegment_ = 0;
  cachedStart_ = 0;
  chunks_.clear();
  chunkData_.clear();
  room_ = 0;
  liveBytes_ = 0;
  deadBytes_ = 0;
}

void LineList::Assign(std::vector<std::string> lines) {
  Clear();
  if (lines.empty()) return;
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size();
  NewChunk(size);
  segments_.emplace_back().reserve(lines.size());
  for (const std::string& line : lines) Add(line);
}

void LineList::AssignText(std::string text) {
  Clear();
  if (text.empty()) return;
  Narrow(text.size());
  chunks_.push_back(std::move(text));
  const std::string& chunk = chunks_.back();
  chunkData_.push_back(chunks_.back().data());
  // Nothing is appended to an adopted text: its capacity is not the list's to judge.
  room_ = 0;
  const char* data = chunk.data();
  const std::size_t size = chunk.size();
  Spans& lines = segments_.emplace_back();
  // Form text has lines of about twenty characters. Room for more costs address space only:
  // what is never written is never given memory.
  lines.reserve(size / 16 + 1);
  AdviseLargePages(lines.data(), lines.capacity() * sizeof(Line));
  std::size_t at = 0;
  while (at < size) {
    const std::size_t end = FindLineEnd(data, at, size);
    lines.push_back({0, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at)});
    at = end;
    if (at < size) at += data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1;
  }
  count_ = static_cast<int>(lines.size());
  liveBytes_ = 0;
  for (const Line& line : lines) liveBytes_ += line.size;
  deadBytes_ = size - liveBytes_;
}

namespace {
// The lines of `text`, chunk `chunk`, handed in order to `lines.push_back`.
template <typename Lines>
void SplitLines(const std::string& text, std::uint32_t chunk, Lines& lines) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
  while (at < size) {
    const std::size_t end = FindLineEnd(data, at, size);
    lines.push_back({chunk, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at)});
    at = end;
    if (at < size) at += data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1;
  }
}
}  // namespace

void LineList::AssignTexts(std::vector<std::string> texts, unsigned threads) {
  bool apart = threads > 1 && texts.size() > 1;
  for (std::size_t k = 0; apart && k + 1 < texts.size(); ++k) apart = texts[k].ends_with('\n');
  if (!apart) {
    // A line that two parts share is one line: the parts are joined.
    std::string text;
    for (std::string& part : texts) {
      if (text.empty()) text = std::move(part);
      else text += part;
    }
    AssignText(std::move(text));
    return;
  }
  Clear();
  std::size_t size = 0;
  for (std::string& text : texts) {
    Narrow(text.size());
    size += text.size();
    chunks_.push_back(std::move(text));
    chunkData_.push_back(chunks_.back().data());
  }
  room_ = 0;
  // The lines of each part are counted, then written into their places in the one segment, each
  // part on a thread of its own.
  const auto parts = static_cast<unsigned>(chunks_.size());
  std::vector<std::size_t> first(parts + 1, 0);
  RunJobs(parts, [&](unsigned k) {
    struct Counter {
      std::size_t count = 0;
      void push_back(const Line&) { ++count; }
    } counter;
    SplitLines(chunks_[k], k, counter);
    first[k + 1] = counter.count;
  });
  for (unsigned k = 0; k < parts; ++k) first[k + 1] += first[k];
  if (first[parts] == 0) {
    Clear();
    return;
  }
  Narrow(first[parts]);
  // The records are written by the threads that find them, into room no thread wrote before.
  Spans& lines = segments_.emplace_back();
  lines.reserve(first[parts]);
  AdviseLargePages(lines.data(), lines.capacity() * sizeof(Line));
  lines.resize(first[parts]);
  RunJobs(parts, [&](unsigned k) {
    struct Placer {
      Line* at;
      void push_back(const Line& line) { *at++ = line; }
    } placer{lines.data() + first[k]};
    SplitLines(chunks_[k], k, placer);
  });
  count_ = static_cast<int>(lines.size());
  liveBytes_ = 0;
  for (const Line& line : lines) liveBytes_ += line.size;
  deadBytes_ = size - liveBytes_;
}

void LineList::AddTexts(std::vector<std::string>&& texts, Spans&& lines) {
  const auto base = static_cast<std::uint32_t>(chunks_.size());
  std::size_t characters = 0;
  for (std::string& text : texts) {
    Narrow(text.size());
    characters += text.size();
    chunks_.push_back(std::move(text));
    chunkData_.push_back(chunks_.back().data());
  }
  // Nothing is appended to an adopted text.
  if (!texts.empty()) room_ = 0;
  texts.clear();
  if (lines.empty()) return;
  Narrow(static_cast<std::size_t>(count_) + lines.size());
  std::size_t live = 0;
  for (Span& line : lines) {
    line.chunk += base;
    live += line.size;
  }
  count_ += static_cast<int>(lines.size());
  liveBytes_ += live;
  deadBytes_ += characters - live;
  if (!segments_.empty() && segments_.back().empty()) segments_.pop_back();
  segments_.push_back(std::move(lines));
  lines.clear();
  cachedSegment_ = 0;
  cachedStart_ = 0;
  while (segments_.size() > kMaxSegments) Compact();
}

LineList::Reader::Reader(const LineList& list) : count_(list.count_) {
  chunks_ = list.chunkData_.data();
  if (list.segments_.size() == 1) {
    lines_ = list.segments_.front().data();
    return;
  }
  copy_.reserve(static_cast<std::size_t>(list.count_));
  for (const auto& segment : list.segments_) copy_.insert(copy_.end(), segment.begin(), segment.end());
  lines_ = copy_.data();
}

std::vector<std::string> LineList::ToVector() const {
  std::vector<std::string> all;
  all.reserve(static_cast<std::size_t>(count_));
  ForEach([&](std::string_view line) { all.emplace_back(line); });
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
  into.insert(into.end(), from.begin(), from.end());
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  cachedSegment_ = 0;
  cachedStart_ = 0;
}

void LineList::Forget(std::size_t bytes) {
  deadBytes_ += bytes;
  // The line ends of an adopted text count as left behind as well, and are never worth a copy.
  if (deadBytes_ <= liveBytes_ + liveBytes_ / 4 + kDeadBytesKept) return;
  std::deque<std::string> old;
  old.swap(chunks_);
  const std::vector<char*> oldData = std::move(chunkData_);
  chunkData_.clear();
  room_ = 0;
  const std::size_t live = liveBytes_;
  liveBytes_ = 0;
  deadBytes_ = 0;
  NewChunk(std::min(live, kLargestChunk));
  for (auto& segment : segments_)
    for (Line& line : segment) line = Store({oldData[line.chunk] + line.offset, line.size});
}

}  // namespace quarlin
