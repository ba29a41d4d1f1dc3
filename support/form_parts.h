// A large form's work done in parts: the form cut at its children, each part done on a thread of
// its own, the parts joined in order into what the whole done at once gives. The readers cut the
// text of a text form, the model the lines of the form text, the writers the model's elements;
// each cuts where a child of the form begins, as a form text writes its header, the first cut at
// or after each of equal steps through the form. Where a guess was wrong (a header that is none,
// a part that fails or does not end where the next begins), the whole is done at once on the
// calling thread, which meets the first fault with its message as it always has.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "support/parallel.h"

namespace quarlin {

// The length of the header word ("object", "inherited", "inline", in any letter case, followed
// by a blank) at position `at` of `line`; 0 when there is none.
std::size_t HeaderWordLength(std::string_view line, std::size_t at);

// Whether `line` begins the header of a child of the form as a form text writes it: two blanks,
// then a header word, and no "=".
bool BeginsChildOfForm(std::string_view line);

// Where the parts of a form of `size` units (bytes, lines, elements) begin for `count` parts: 0,
// then the unit `nextChild(at)` finds at or after each of the equal steps (`size` for none), each
// past the one before. Fewer than two starts: the form does not cut.
template <typename NextChild>
std::vector<std::size_t> CutAtChildren(std::size_t size, unsigned count, NextChild&& nextChild) {
  std::vector<std::size_t> starts{0};
  for (unsigned k = 1; k < count; ++k) {
    const std::size_t from = std::max(PieceStart(size, count, k), starts.back() + 1);
    const std::size_t at = from < size ? static_cast<std::size_t>(nextChild(from)) : size;
    if (at >= size) break;
    starts.push_back(at);
  }
  return starts;
}

// Does a form's work in the parts that begin at `starts` (CutAtChildren) of `size` units.
// `part(k, begin, end)` does part k on a thread of its own and tells whether it ended where the
// next one begins; `join()` puts the parts together in order on the calling thread and tells
// whether they fit. False where the form does not cut, a part throws or runs on, or the join
// does not fit: the caller then does the whole of the work at once, on its own thread.
template <typename Part, typename Join>
bool InParts(const std::vector<std::size_t>& starts, std::size_t size, Part&& part, Join&& join) {
  const auto count = static_cast<unsigned>(starts.size());
  if (count < 2) return false;
  std::vector<char> fits(count, 0);
  RunJobs(count, [&](unsigned k) {
    try {
      fits[k] = part(k, starts[k], k + 1 < count ? starts[k + 1] : size) || k + 1 == count;
    } catch (...) {
      fits[k] = 0;
    }
  });
  return std::find(fits.begin(), fits.end(), 0) == fits.end() && join();
}

}  // namespace quarlin
