// Writing a result to a place the user named (-o, --report).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "batch/console.h"
#include "files/file_system.h"
#include "support/line_list.h"

namespace quarlin::cli {

// Whether `path` names standard output: "-", /dev/stdout and its other names.
bool IsStandardOutput(const std::string& path, const FileSystem& files = Disk());

// Writes `text` as the whole content of `path`: the console's standard output for "-" and
// /dev/stdout (and its standard error for /dev/stderr); any other open descriptor, a device or a
// FIFO is written into as it is, never replaced; anything else is replaced once all of it is
// written (FileSystem::WriteNamed). EFCreateError, with the reason, for a folder, a block device,
// a socket or a descriptor open for reading only; EWriteError.
void WriteOutputFile(const std::string& path, std::string_view text, Console& console, FileSystem& files = Disk());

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
void WriteOutputFile(const std::string& path, const ResultText& result, Console& console, FileSystem& files = Disk());

}  // namespace quarlin::cli
