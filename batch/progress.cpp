/*
 * Tells how far a batch has come, on one stream. Off a terminal, Done writes a line for a
 * converted or failed form; on one, it redraws a single line with the bar, the counts and the
 * times. Clear empties that line so that other text can follow, and quiet_ silences both.
 */
#include "batch/progress.h"

#include <cstdio>
#include <ostream>

#include "batch/console.h"
#include "files/file_access.h"

namespace quarlin::cli {

namespace {

// Minutes and seconds, as in "2:05".
std::string MinutesAndSeconds(double seconds) {
  // Rounded to the nearest second: 124.6 becomes 125, shown as "2:05".
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

Progress::Progress(std::ostream& err, bool terminal, bool quiet, std::size_t total)
    : err_(err), terminal_(terminal), quiet_(quiet), total_(total), start_(Clock::now()) {}

void Progress::Done(std::size_t done, const ReportRecord& record, const std::string& next) {
  if (quiet_) return;
  if (!terminal_) {
    if (record.status == FormStatus::Converted)
      err_ << "converted " << Shown(record.path) << " -> " << Shown(record.output) << "\n";
    else if (record.status == FormStatus::Failed)
      err_ << "failed " << Shown(record.path) << ": " << Shown(record.message) << "\n";
    return;
  }
  // A redraw a tenth of a second is enough to read, and far less to print.
  const auto now = Clock::now();
  // The last form is exempt from the limit, so the bar ends full.
  if (done < total_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
  lastDrawn_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // Assumes the remaining forms take as long as the average so far: 3 of 12 done in 6 seconds
  // leaves 6 / 3 * 9 = 18. `done` must not exceed total_, as the unsigned difference would wrap.
  const double left = done == 0 ? 0 : elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
  constexpr std::size_t kWidth = 24;
  const std::size_t filled = total_ == 0 ? kWidth : done * kWidth / total_;
  std::string bar(filled, '#');
  bar.resize(kWidth, '-');
  std::string current = next.empty() ? std::string() : Shown(FileNamePart(next));
  // Three dots and the last 37 bytes make 40, which keeps the line well within its buffer.
  if (current.size() > 40) current = "..." + current.substr(current.size() - 37);
  char line[256];
  std::snprintf(line, sizeof line, "\r\x1b[K[%s] %zu/%zu  %s  %s elapsed, %s left", bar.c_str(), done, total_,
                current.c_str(), MinutesAndSeconds(elapsed).c_str(), MinutesAndSeconds(left).c_str());
  err_ << line << std::flush;
}

void Progress::Clear() {
  if (terminal_ && !quiet_) err_ << "\r\x1b[K" << std::flush;
}

}  // namespace quarlin::cli
