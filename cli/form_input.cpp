/*
 * Reads a whole form file into memory, from a path or a stream, and refuses one beyond
 * command.maxSize with the same message either way.
 */
#include "cli/form_input.h"

#include <algorithm>
#include <istream>

#include "support/errors.h"

namespace quarlin::cli {

namespace {

std::string TooLarge(const std::string& what, std::size_t limit) {
  return what + " is larger than " + std::to_string(limit) + " bytes, the most a form file may have (--max-size sets it)";
}

}  // namespace

FileBytes ReadFormFile(const std::string& path, const CommandLine& command, const FileSystem& files,
                       unsigned threads, PathFrom from) {
  try {
    return files.ReadBytes(path, command.maxSize, threads, from);
  } catch (const ETooLargeError&) {
    throw ETooLargeError(TooLarge(path, command.maxSize));
  }
}

std::string ReadFormFile(std::istream& in, const CommandLine& command) {
  std::string form;
  char chunk[1 << 16];
  while (in) {
    // Room for one byte past the limit tells a full form from an oversized one: at a limit of 100
    // with 100 held, 1 more is asked for, and getting it throws.
    in.read(chunk, static_cast<std::streamsize>(std::min<std::size_t>(sizeof chunk, command.maxSize - form.size() + 1)));
    form.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (form.size() > command.maxSize) throw ETooLargeError(TooLarge("standard input", command.maxSize));
  }
  if (in.bad()) throw EReadError("standard input", "reading failed");
  return form;
}

}  // namespace quarlin::cli
