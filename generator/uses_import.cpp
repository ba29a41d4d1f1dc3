#include "generator/uses_import.h"

#include <vector>

#include "support/errors.h"
#include "files/file_access.h"

namespace quarlin {

std::string CompanionPath(std::string_view formFilePath) {
  const std::size_t keep = formFilePath.size() >= 3 ? formFilePath.size() - 3 : 0;
  return std::string(formFilePath.substr(0, keep)) + "pas";
}

void ImportUses(std::string path, Prompts& prompts, const AddLine& add, const FileSystem& files, std::size_t limit,
                PathFrom from) {
  LineList source;
  for (;;) {
    if (const auto found = FindFileIgnoringCase(path, files)) {
      try {
        source.AssignText(files.ReadFile(*found, limit, from));
      } catch (const ETooLargeError&) {
        throw ETooLargeError("The Pascal file " + *found + " is larger than " + std::to_string(limit) +
                             " bytes, the most read of it (--max-size sets it)");
      }
      // A file without lines has no clause to give.
      if (source.Empty()) return;
      path = *found;
      break;
    }
    if (prompts.Ask(questions::FileNotFound(path)) != Answer::Ok) return;
    path = prompts.ChooseCompanionFile();
    from = PathFrom::User;
  }

  try {
    CopyUsesClause(source, add);
  } catch (const EListError&) {
    // The same error, saying which file and what it lacks.
    bool started = false;
    source.ForEach([&](std::string_view line) { started = started || line.find("uses") != std::string::npos; });
    throw EListError(started ? "the uses clause of " + path + " does not end with \";\""
                             : path + " has no uses clause (no line holds \"uses\")");
  }
}

void CopyUsesClause(const LineList& source, const AddLine& add) {
  // The search runs past the last line only to fail there, as a list read outside its lines
  // does.
  int line = 0;
  while (source.Get(line).find("uses") == std::string::npos) ++line;
  for (;; ++line) {
    const std::string_view text = source.Get(line);
    add(text);
    if (text.find(';') != std::string::npos) break;
  }
}

}  // namespace quarlin
