// Writing a result to a place the user named (-o, --report).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/quarlin_cli.h"
#include "support/line_list.h"

namespace quarlin::cli {

// Whether `path` names standard output: "-", /dev/stdout and its other names.
bool IsStandardOutput(const std::string& path);

// Writes `text` as the whole content of `path`: standard output for "-" and /dev/stdout (and
// standard error for /dev/stderr); a device or a FIFO is written to as it is, never replaced;
// anything else is replaced by a ReplacingFileWriter once all of it is written. EFCreateError,
// with the reason, for a folder, a block device or a socket; EWriteError.
void WriteOutputFile(const std::string& path, std::string_view text, Console& console);

// A result as its file is to hold it: a text as it is, or generated lines, each followed by CR
// LF, written out from where they lie without being joined first.
class ResultText {
 public:
  ResultText() = default;
  explicit ResultText(std::string text) : text_(std::move(text)) {}
  explicit ResultText(LineList lines) : lines_(std::move(lines)), isLines_(true) {}

  std::size_t Size() const;
  // Hands all of it to `write`, in pieces.
  void WriteTo(const std::function<void(std::string_view)>& write) const;
  // Whether `content` is exactly this.
  bool Same(std::string_view content) const;

 private:
  std::string text_;
  LineList lines_;
  bool isLines_ = false;
};

// WriteOutputFile of a result.
void WriteOutputFile(const std::string& path, const ResultText& result, Console& console);

}  // namespace quarlin::cli
