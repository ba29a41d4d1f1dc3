// A batch's progress on standard error: a bar redrawn in place on a terminal, a line a file
// elsewhere, nothing with -q.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "batch/batch_report.h"

namespace quarlin::cli {

class Progress {
 public:
  Progress(std::ostream& err, bool terminal, bool quiet, std::size_t total);

  // `done` forms of the total are through, the last of them told by `record`; `next` is the
  // form the bar names next (empty after the last).
  void Done(std::size_t done, const ReportRecord& record, const std::string& next);
  // Takes the bar off the terminal's line.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  std::ostream& err_;
  bool terminal_;
  bool quiet_;
  std::size_t total_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_{};
};

}  // namespace quarlin::cli
