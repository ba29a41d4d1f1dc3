// Writing a result where the user named it: standard output and error on the console's streams,
// anything else as the file system writes a named output.
#include "batch/output_file.h"

#include <ostream>

#include "support/errors.h"

namespace quarlin::cli {

namespace {

using Pieces = std::function<void(const std::function<void(std::string_view)>&)>;

// Hands the pieces to a stream that is already open. Nothing is replaced here, so pieces written
// before a failure stay written.
void WriteToStream(std::ostream& stream, const Pieces& pieces, const std::string& path) {
  pieces([&](std::string_view text) { stream.write(text.data(), static_cast<std::streamsize>(text.size())); });
  // Flushed before the test, since a buffered stream may show a failed write only once its buffer
  // goes out.
  stream.flush();
  if (!stream) throw EWriteError(path, "the stream refused the data");
}

void WritePieces(const std::string& path, const Pieces& pieces, Console& console, FileSystem& files) {
  // "-" is settled here as descriptor 1. Descriptors 1 and 2 then go to the console's own streams,
  // keeping order with what else is written there.
  const int descriptor = path == "-" ? 1 : files.DescriptorOf(path);
  if (descriptor == 1) return WriteToStream(console.out, pieces, path);
  if (descriptor == 2) return WriteToStream(console.err, pieces, path);
  const std::unique_ptr<OutputFile> output = files.WriteNamed(path);
  pieces([&](std::string_view text) { output->Write(text); });
  // Reached only when every piece was written: an exception from `pieces` or Write leaves before
  // the commit.
  output->Commit();
}

}  // namespace

bool IsStandardOutput(const std::string& path, const FileSystem& files) {
  return path == "-" || files.DescriptorOf(path) == 1;
}

void WriteOutputFile(const std::string& path, std::string_view text, Console& console, FileSystem& files) {
  WritePieces(path, [&](const std::function<void(std::string_view)>& write) { write(text); }, console, files);
}

void WriteOutputFile(const std::string& path, const ResultText& result, Console& console, FileSystem& files) {
  WritePieces(path, [&](const std::function<void(std::string_view)>& write) { result.WriteTo(write); }, console, files);
}

}  // namespace quarlin::cli
