#include "batch/path_checks.h"

#include "files/file_access.h"

namespace quarlin::cli {

namespace {

constexpr char kStandardInput[] = "standard input";

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// `path` without the separators at its end (a root stays as it is).
std::string_view Trimmed(std::string_view path) {
  while (path.size() > 1 && IsSeparator(path.back())) path.remove_suffix(1);
  return path;
}

// The names of `rest`, a path below a folder, with "." gone and ".." taking back a name before
// it; the ".." that reach above the folder are counted in `up`.
std::vector<std::string> NamesBelow(std::string_view rest, std::size_t& up) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view name = rest.substr(start, end - start);
    if (name == "..") {
      if (names.empty()) ++up;
      else names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    start = end + 1;
  }
  return names;
}

}  // namespace

std::string PathChecks::FolderPlace(const std::string& folder) {
  // Worked out once a folder: the paths of one folder come one after another.
  if (const auto found = folders_.find(folder); found != folders_.end()) return found->second;
  // The nearest folder that exists, as the system resolves the path to it (links, then ".."),
  // and the names below it, made by the run.
  std::string existing = folder, rest;
  FileStatus status;
  for (;;) {
    status = files_.Status(existing.empty() ? "." : existing);
    if (status.kind == FileKind::Folder) break;
    const std::string_view trimmed = Trimmed(existing);
    const std::string above = DirectoryPart(trimmed);
    if (trimmed.empty() || above.size() >= trimmed.size()) break;  // a root that is not there
    rest = std::string(trimmed.substr(above.size())) + "/" + rest;
    existing = above;
  }
  std::string place;
  if (status.kind != FileKind::Folder) {
    place = "path " + FoldedName(folder) + "/";
  } else {
    std::size_t up = 0;
    const std::vector<std::string> names = NamesBelow(rest, up);
    // A ".." past the names made by the run leads above the folder that exists.
    for (; up > 0; --up) {
      const std::string higher = (existing.empty() || IsSeparator(existing.back()) ? existing : existing + "/") + "..";
      const FileStatus above = files_.Status(higher);
      if (above.kind != FileKind::Folder) break;
      existing = higher;
      status = above;
    }
    place = "folder " + std::to_string(status.device) + ":" + std::to_string(status.inode) + "/";
    for (std::size_t k = 0; k < up; ++k) place += "../";
    for (const std::string& name : names) place += FoldedName(name) + "/";
  }
  folders_.emplace(folder, place);
  return place;
}

std::string PathChecks::Place(const std::string& path) {
  const std::string_view trimmed = Trimmed(path);
  const std::string folder = DirectoryPart(trimmed);
  const std::string name(trimmed.substr(folder.size()));
  if (name.empty() || name == "." || name == "..") return FolderPlace(std::string(trimmed) + "/");
  return FolderPlace(folder) + FoldedName(name);
}

std::string PathChecks::Add(const std::string& path, Role role, const std::string& owner) {
  const FileStatus status = files_.Status(path);
  if (status.kind == FileKind::Special) return {};
  const Entry entry{role, path, owner, status.kind == FileKind::Regular || status.kind == FileKind::Folder};
  const auto clashes = [&](std::size_t earlier) { return Written(entries_[earlier].role) || Written(role); };
  const std::pair<std::uint64_t, std::uint64_t> identity{status.device, status.inode};
  if (entry.exists) {
    if (const auto found = byIdentity_.find(identity); found != byIdentity_.end() && clashes(found->second))
      return Clash(entries_[found->second], entry);
  }
  const std::string place = Place(path);
  const auto [first, last] = byPlace_.equal_range(place);
  for (auto it = first; it != last; ++it) {
    // Two files that exist are one only by their identity: on Linux Forms/x.dfm and forms/x.dfm
    // are two.
    if (entry.exists && entries_[it->second].exists) continue;
    if (clashes(it->second)) return Clash(entries_[it->second], entry);
  }
  const std::size_t index = entries_.size();
  entries_.push_back(entry);
  if (entry.exists) byIdentity_.emplace(identity, index);
  byPlace_.emplace(place, index);
  return {};
}

void PathChecks::AddStandardInput() {
  const FileStatus status = files_.StandardInput();
  if (status.kind != FileKind::Regular) return;  // a terminal or a pipe is no file to replace
  byIdentity_.emplace(std::make_pair(status.device, status.inode), entries_.size());
  entries_.push_back({Role::Read, kStandardInput, {}, true});
}

std::string PathChecks::Clash(const Entry& earlier, const Entry& later) const {
  // Told from the side of the file that would be written.
  const bool laterWrites = Written(later.role) && !(later.role == Role::Output && earlier.role == Role::Report);
  const Entry& writer = laterWrites ? later : earlier;
  const Entry& other = laterWrites ? earlier : later;
  if (writer.role == Role::Output && other.role == Role::Output && earlier.owner == later.owner)
    return later.owner + " is given twice";
  if (writer.role == Role::Output && other.role == Role::Output)
    return earlier.owner + " and " + later.owner + " would both write " + later.path;
  if (writer.role == Role::Output && other.role == Role::Input && other.path == writer.owner)
    return "the output of " + writer.owner + " would replace the file itself";
  if (other.path == kStandardInput && other.owner.empty())
    return (writer.role == Role::Output ? "the output " + writer.path + " of " + writer.owner
                                        : "the report " + writer.path) +
           " is standard input, which the run reads";
  const std::string subject = writer.role == Role::Output ? "the output of " + writer.owner : "the report " + writer.path;
  std::string what;
  switch (other.role) {
    case Role::Input: what = "the input " + other.path; break;
    case Role::Read:
      what = other.path + (other.owner.empty() ? ", which the run reads" : ", which is read for " + other.owner);
      break;
    case Role::Output: what = "the output of " + other.owner + " (" + other.path + ")"; break;
    case Role::Report: what = "the report " + other.path; break;
  }
  return subject + " would replace " + what;
}

}  // namespace quarlin::cli
