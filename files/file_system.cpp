// What the core asks of any file system, built over its Status and ListFolder.
#include <algorithm>
#include <vector>

#include "files/file_system.h"
#include "support/errors.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {

bool IsFile(const FileSystem& files, const std::string& path) {
  if (path.empty()) return false;
  const FileKind kind = files.Status(path).kind;
  return kind == FileKind::Regular || kind == FileKind::Special;
}

}  // namespace

std::optional<std::string> FindFileIgnoringCase(const std::string& path, const FileSystem& files) {
  if (IsFile(files, path)) return path;
  const std::string name = FileNamePart(path);
  if (name.empty()) return std::nullopt;
  const std::string folder = DirectoryPart(path);
  std::vector<FolderEntry> entries;
  try {
    entries = files.ListFolder(folder.empty() ? "." : folder);
  } catch (const QuarlinError&) {
    return std::nullopt;  // a folder that cannot be listed has no other name to offer
  }
  std::vector<std::string> matches;
  for (const FolderEntry& entry : entries)
    if (SameText(entry.name, name) && IsFile(files, folder + entry.name)) matches.push_back(entry.name);
  if (matches.empty()) return std::nullopt;
  return folder + *std::min_element(matches.begin(), matches.end());
}

}  // namespace quarlin
