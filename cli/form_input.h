// The form files a run reads, each bounded by --max-size.
#pragma once

#include <iosfwd>
#include <string>

#include "batch/command_line.h"
#include "files/file_system.h"

namespace quarlin::cli {

// The form file at `path`, or standard input for `in`; ETooLargeError beyond --max-size.
// A form file of ParallelThreshold() bytes or more is read on up to `threads` threads. `from`
// tells whether the user named it, or the run found it (a folder walked).
FileBytes ReadFormFile(const std::string& path, const CommandLine& command, const FileSystem& files = Disk(),
                       unsigned threads = 1, PathFrom from = PathFrom::User);
std::string ReadFormFile(std::istream& in, const CommandLine& command);

}  // namespace quarlin::cli
