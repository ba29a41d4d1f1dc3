// The form files a run reads, each bounded by --max-size.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/arguments.h"
#include "files/file_system.h"

namespace quarlin::cli {

// The form file at `path`, or standard input for `in`; ETooLargeError beyond --max-size.
// A form file of ParallelThreshold() bytes or more is read on up to `threads` threads.
FileBytes ReadFormFile(const std::string& path, const CommandLine& command, const FileSystem& files = Disk(),
                       unsigned threads = 1);
std::string ReadFormFile(std::istream& in, const CommandLine& command);

}  // namespace quarlin::cli
