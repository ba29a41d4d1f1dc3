#include "generator/pas_file.h"

#include "files/file_access.h"

namespace quarlin {

std::string UnitNameForPath(std::string_view path) {
  std::string name = FileNamePart(path);
  if (name.size() >= 4) name.erase(name.size() - 4);
  // The name stands in the unit heading as code: what is not a letter, digit, "_" or "." (a file
  // name such as "a;b.pas", or one with a line break) is replaced, so that it stays a name.
  for (char& c : name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    if (!keep) c = '_';
  }
  return name;
}

void NameUnit(const std::string& path, LineList& lines) {
  // The bare "unit" of unit-mode output, or the heading an earlier save gave it.
  const std::string_view first = lines.Get(0);
  const bool heading = first == "unit" || (first.rfind("unit ", 0) == 0 && first.back() == ';');
  if (heading) lines.Put(0, "unit " + UnitNameForPath(path) + ";");
}

std::string JoinLines(const LineList& lines) {
  std::string text;
  text.reserve(lines.CharacterCount() + 2 * static_cast<std::size_t>(lines.Count()));
  lines.ForEach([&](std::string_view line) {
    text.append(line);
    text.append("\r\n", 2);
  });
  return text;
}

void WriteLines(const LineList& lines, const std::function<void(std::string_view)>& write) {
  constexpr std::size_t kPiece = 1 << 18;
  std::string piece;
  piece.reserve(kPiece);
  lines.ForEach([&](std::string_view line) {
    if (piece.size() + line.size() + 2 > kPiece && !piece.empty()) {
      write(piece);
      piece.clear();
    }
    if (line.size() + 2 > kPiece) {
      // A line longer than a piece goes out as it is.
      write(line);
      write("\r\n");
      return;
    }
    piece.append(line);
    piece += "\r\n";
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
