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
  const std::string& first = lines.Get(0);
  const bool heading = first == "unit" || (first.rfind("unit ", 0) == 0 && first.back() == ';');
  if (heading) lines.Put(0, "unit " + UnitNameForPath(path) + ";");
}

std::string JoinLines(const LineList& lines) {
  std::size_t size = 0;
  lines.ForEach([&](const std::string& line) { size += line.size() + 2; });
  std::string text;
  text.reserve(size);
  lines.ForEach([&](const std::string& line) {
    text += line;
    text += "\r\n";
  });
  return text;
}

void SavePasFile(const std::string& path, LineList& lines, FileSystem& files) {
  NameUnit(path, lines);
  const std::unique_ptr<OutputFile> file = files.Replace(path);
  lines.ForEach([&](const std::string& line) {
    file->Write(line);
    file->Write("\r\n");
  });
  file->Commit();
}

}  // namespace quarlin
