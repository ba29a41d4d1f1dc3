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
class EListError : public QuarlinError {
 public:
  EListError() : QuarlinError("List index out of bounds") {}
};

// A file that cannot be created or replaced.
class EFCreateError : public QuarlinError {
 public:
  explicit EFCreateError(const std::string& path) : QuarlinError("Cannot create file " + path) {}
};

// A file that cannot be opened for reading.
class EFOpenError : public QuarlinError {
 public:
  explicit EFOpenError(const std::string& path) : QuarlinError("Cannot open file " + path) {}
};

class EWriteError : public QuarlinError {
 public:
  EWriteError() : QuarlinError("Stream write error") {}
};

class EReadError : public QuarlinError {
 public:
  EReadError() : QuarlinError("Stream read error") {}
};

}  // namespace quarlin
