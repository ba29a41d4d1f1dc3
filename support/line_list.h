// A list of text lines addressed by 0-based position: the store behind both panes and the
// generator's input and output.
//
// The characters of the lines lie in a few large buffers (chunks) that never move once made:
// a line is its chunk, its offset there and its size. A whole text adopted at once
// (AssignText) becomes one chunk as it is, split into lines where they end, without a copy per
// line. Lines added later go to the end of the newest chunk, or to a new one, each larger than
// the one before, up to a few megabytes. A replaced or deleted line leaves its characters
// behind; once more lie there than in the lines, the live lines are copied into fresh chunks.
//
// The line records lie in a few contiguous segments. An insertion at the end of a segment is an
// append to that segment; an insertion inside one splits it there once, so that the next
// insertion at the same moving position (the generator's declaration points) is an append
// again. Appends at the end, deletion of the last line and sequential reads are O(1); the number
// of segments stays small.
//
// Texts that come with their lines already found (AddTexts: the generator's sections) are
// adopted as chunks of their own in the same way, their records a segment of their own.
//
// A view that Get, ForEach, ForEachRun or a Reader gives stays valid until the next change of
// the list.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "support/fill_later.h"

namespace quarlin {

class LineList {
 public:
  // Where a line's characters lie: its chunk, its offset there and its size.
  struct Span {
    std::uint32_t chunk;
    std::uint32_t offset;
    std::uint32_t size;
  };
  // The records of a run of lines; resize() leaves them to be written, on the threads that find
  // the lines.
  using Spans = FillLaterVector<Span>;

  LineList() = default;
  // A copy holds the same lines in characters of its own (the chunks are written past their
  // strings' sizes, so they are not copied as strings). A move takes the chunks over in place.
  LineList(const LineList& other);
  LineList& operator=(const LineList& other);
  LineList(LineList&&) = default;
  LineList& operator=(LineList&&) = default;

  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

  // Every access outside 0..Count()-1 (Insert: 0..Count()) raises EListError.
  std::string_view Get(int index) const;
  void Put(int index, std::string_view line);
  void Add(std::string_view line);
  void Insert(int index, std::string_view line);
  void Delete(int index);
  void Clear();

  // Replaces the whole content.
  void Assign(std::vector<std::string> lines);
  // Replaces the whole content with the lines of `text`, which the list keeps as it is: a line
  // ends at CR LF, at CR or at LF; a last line without an end counts, an empty text has no lines.
  void AssignText(std::string text);
  // The same with the text in parts, whose lines are found on up to `threads` threads, each
  // part kept as a chunk of its own where every part but the last ends with a line's end.
  void AssignTexts(std::vector<std::string> texts, unsigned threads);
  // Appends lines that lie in `texts`, which the list keeps as they are: line k is
  // `lines[k].size` characters at `lines[k].offset` of texts[lines[k].chunk]. What lies between
  // the lines stays in the texts unseen (a writer's line ends, which ForEachRun then hands on
  // with the lines).
  void AddTexts(std::vector<std::string>&& texts, Spans&& lines);
  std::vector<std::string> ToVector() const;

  // The characters of all lines, not counting those left behind by replaced lines.
  std::size_t CharacterCount() const { return liveBytes_; }

  // Visits every line in order, as a std::string_view, without the cost of positional lookups.
  template <typename F>
  void ForEach(F&& visit) const {
    for (const auto& segment : segments_)
      for (const Line& line : segment) visit(View(line));
  }

  // Visits the lines, each followed by CR LF, in runs: each call gives lines that lie one after
  // another with CR LF between them in one chunk, joined by those line ends, and `ended` tells
  // whether the CR LF after the last of them is part of the run too (else the visitor adds it).
  template <typename F>
  void ForEachRun(F&& visit) const;

  // Reading by position without the search for the segment, for a reader that looks at many
  // lines of a list that does not change meanwhile.
  class Reader {
   public:
    explicit Reader(const LineList& list);
    int Count() const { return count_; }
    std::string_view operator[](int index) const {
      const Span& line = lines_[index];
      return {chunks_[line.chunk] + line.offset, line.size};
    }

   private:
    Spans copy_;  // the records, where they lie in more than one segment
    const Span* lines_ = nullptr;
    const char* const* chunks_ = nullptr;
    int count_ = 0;
  };

  // How many segments the lines lie in; for tests of the store's shape.
  int SegmentCount() const { return static_cast<int>(segments_.size()); }

 private:
  using Line = Span;
  struct Where {
    int segment;
    int offset;
  };
  std::string_view View(const Line& line) const { return {chunkData_[line.chunk] + line.offset, line.size}; }
  // Copies the characters into the newest chunk, or a new one.
  Line Store(std::string_view characters);
  void NewChunk(std::size_t atLeast);
  // The segment holding line `index` (0 <= index < count_).
  Where Locate(int index) const;
  void Check(int index, int limit) const;
  void Compact();
  // Once more characters lie unused than in the lines, copies the lines into fresh chunks.
  void Forget(std::size_t bytes);

  std::vector<Spans> segments_;
  int count_ = 0;
  // Start line of the segment found last, so that walking the lines in order stays O(1).
  mutable int cachedSegment_ = 0;
  mutable int cachedStart_ = 0;

  std::deque<std::string> chunks_;  // a deque, so that a chunk's characters stay where they are
  std::vector<char*> chunkData_;
  std::size_t room_ = 0;            // free characters at the end of the newest chunk
  std::size_t liveBytes_ = 0;
  std::size_t deadBytes_ = 0;
};

template <typename F>
void LineList::ForEachRun(F&& visit) const {
  for (const auto& segment : segments_) {
    std::size_t k = 0;
    while (k < segment.size()) {
      const Line& first = segment[k];
      const char* data = chunkData_[first.chunk];
      std::size_t end = first.offset + first.size;
      for (++k; k < segment.size(); ++k) {
        const Line& next = segment[k];
        if (next.chunk != first.chunk || next.offset != end + 2 || data[end] != '\r' || data[end + 1] != '\n') break;
        end = next.offset + next.size;
      }
      const bool ended = end + 2 <= chunks_[first.chunk].size() && data[end] == '\r' && data[end + 1] == '\n';
      visit(std::string_view(data + first.offset, end + (ended ? 2 : 0) - first.offset), ended);
    }
  }
}

}  // namespace quarlin
