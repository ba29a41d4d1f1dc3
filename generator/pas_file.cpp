#include "generator/pas_file.h"

#include "files/file_access.h"

namespace quarlin {

namespace {
// The bare "unit" of unit-mode output, or the heading an earlier save gave it.
bool HasUnitHeading(const LineList& lines) {
  const std::string_view first = lines.Get(0);
  return first == "unit" || (first.rfind("unit ", 0) == 0 && first.back() == ';');
}
}  // namespace

void NameUnit(const std::string& path, LineList& lines) {
  if (!HasUnitHeading(lines)) return;
  RequireUnitFileName(path);
  lines.Put(0, "unit " + UnitNameForPath(path) + ";");
}

std::string JoinLines(const LineList& lines) {
  std::string text;
  text.reserve(lines.CharacterCount() + 2 * static_cast<std::size_t>(lines.Count()));
  lines.ForEachRun([&](std::string_view run, bool ended) {
    text.append(run);
    if (!ended) text.append("\r\n", 2);
  });
  return text;
}

void WriteLines(const LineList& lines, const std::function<void(std::string_view)>& write) {
  // Runs of lines that lie in the chunks with their line ends (the generator's output) go out
  // as they lie; short ones are gathered into pieces of a few hundred kilobytes first.
  constexpr std::size_t kPiece = 1 << 18;
  constexpr std::size_t kAsItLies = 1 << 14;
  std::string piece;
  lines.ForEachRun([&](std::string_view run, bool ended) {
    const std::size_t size = run.size() + (ended ? 0 : 2);
    if (!piece.empty() && (piece.size() + size > kPiece || run.size() >= kAsItLies)) {
      write(piece);
      piece.clear();
    }
    if (run.size() >= kAsItLies) {
      write(run);
      if (!ended) piece.append("\r\n", 2);
      return;
    }
    if (piece.capacity() < kPiece) piece.reserve(kPiece);
    piece.append(run);
    if (!ended) piece.append("\r\n", 2);
  });
  if (!piece.empty()) write(piece);
}

void SavePasFile(const std::string& path, LineList& lines, FileSystem& files) {
  NameUnit(path, lines);
  const std::unique_ptr<OutputFile> file = files.Replace(path);
  WriteLines(lines, [&](std::string_view piece) { file->Write(piece); });
  file->Commit();
}

}  // namespace quarlin
