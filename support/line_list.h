// A list of text lines addressed by 0-based position: the store behind both panes.
//
// The lines are kept in a few contiguous segments. An insertion at the end of a segment is an
// append to that segment; an insertion inside one splits it there once, so that the next
// insertion at the same moving position (the generator's declaration points) is an append
// again. Appends at the end, deletion of the last line and sequential reads are O(1);
// the number of segments stays small.
#pragma once

#include <string>
#include <vector>

namespace quarlin {

class LineList {
 public:
  LineList() = default;

  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

  // Every access outside 0..Count()-1 (Insert: 0..Count()) raises EListError.
  const std::string& Get(int index) const;
  void Put(int index, std::string line);
  void Add(std::string line);
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear();

  // Replaces the whole content.
  void Assign(std::vector<std::string> lines);
  std::vector<std::string> ToVector() const;

  // Visits every line in order, without the cost of positional lookups.
  template <typename F>
  void ForEach(F&& visit) const {
    for (const auto& segment : segments_)
      for (const auto& line : segment) visit(line);
  }

  // How many segments the lines lie in; for tests of the store's shape.
  int SegmentCount() const { return static_cast<int>(segments_.size()); }

 private:
  struct Where {
    int segment;
    int offset;
  };
  // The segment holding line `index` (0 <= index < count_).
  Where Locate(int index) const;
  void Check(int index, int limit) const;
  void Compact();

  std::vector<std::vector<std::string>> segments_;
  int count_ = 0;
  // Start line of the segment found last, so that walking the lines in order stays O(1).
  mutable int cachedSegment_ = 0;
  mutable int cachedStart_ = 0;
};

}  // namespace quarlin
