// The errors of the core. Each carries the message the user sees; the desktop app shows it with
// a full stop in its error box, the command line prints it on stderr.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlin {

class QuarlinError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A line list read or written outside its lines.
// `detail`, when given, says what was read outside its lines.
class EListError : public QuarlinError {
 public:
  EListError() : QuarlinError("List index out of bounds") {}
  explicit EListError(const std::string& detail) : QuarlinError("List index out of bounds: " + detail) {}
};

namespace detail {
// The message, with the file and the reason after it when they are known.
inline std::string WithFile(std::string message, const std::string& path, const std::string& reason) {
  if (!path.empty()) message += " " + path;
  if (!reason.empty()) message += ": " + reason;
  return message;
}
}  // namespace detail

// A file that cannot be created or replaced; `reason` is the system's error text, or what else
// stood in the way.
class EFCreateError : public QuarlinError {
 public:
  explicit EFCreateError(const std::string& path, const std::string& reason = {})
      : QuarlinError(detail::WithFile("Cannot create file", path, reason)) {}
};

// A file that cannot be opened for reading.
class EFOpenError : public QuarlinError {
 public:
  explicit EFOpenError(const std::string& path, const std::string& reason = {})
      : QuarlinError(detail::WithFile("Cannot open file", path, reason)) {}
};

// Writing failed part-way; with the file written to and the reason when they are known.
class EWriteError : public QuarlinError {
 public:
  EWriteError() : QuarlinError("Stream write error") {}
  EWriteError(const std::string& path, const std::string& reason)
      : QuarlinError(detail::WithFile("Stream write error in", path, reason)) {}
};

class EReadError : public QuarlinError {
 public:
  EReadError() : QuarlinError("Stream read error") {}
  EReadError(const std::string& path, const std::string& reason)
      : QuarlinError(detail::WithFile("Stream read error in", path, reason)) {}
};

// An input larger than the run allows.
class ETooLargeError : public QuarlinError {
 public:
  using QuarlinError::QuarlinError;
};

}  // namespace quarlin
