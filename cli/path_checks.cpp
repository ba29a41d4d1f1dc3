#include "cli/path_checks.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cli/arguments.h"

namespace quarlin::cli {

namespace fs = std::filesystem;

namespace {

bool Written(PathChecks::Role role) { return role == PathChecks::Role::Output || role == PathChecks::Role::Report; }

std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The folder with its links resolved as far as it exists; the part below that is kept as
// written (it is made by the run).
std::string ResolveFolder(const fs::path& folder) {
  fs::path existing = folder;
  fs::path rest;
  for (;;) {
    if (char* real = ::realpath(existing.c_str(), nullptr)) {
      fs::path resolved(real);
      ::free(real);
      return (resolved / rest).lexically_normal().string();
    }
    if (!existing.has_relative_path()) return folder.string();
    rest = existing.filename() / rest;
    existing = existing.parent_path();
  }
}

}  // namespace

std::string PathChecks::Resolved(const std::string& path) {
  // Worked out once a folder: the paths of one folder come one after another.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  if (name.empty() || name == "." || name == "..") {
    const fs::path absolute = fs::absolute(path).lexically_normal();
    return Folded(ResolveFolder(absolute.has_filename() ? absolute : absolute.parent_path()));
  }
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    const fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder)).lexically_normal();
    std::string resolved = ResolveFolder(absolute.has_filename() ? absolute : absolute.parent_path());
    if (resolved.empty() || resolved.back() != '/') resolved += '/';
    found = folders_.emplace(folder, Folded(std::move(resolved))).first;
  }
  return found->second + Folded(name);
}

void PathChecks::Add(const std::string& path, Role role, const std::string& owner) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return;
  const Entry entry{role, path, owner};
  const std::size_t index = entries_.size();
  const auto check = [&](std::size_t earlier) {
    const Entry& before = entries_[earlier];
    if (Written(before.role) || Written(role)) Clash(before, entry);
  };
  if (exists) {
    const auto [it, added] = byIdentity_.emplace(std::make_pair(info.st_dev, info.st_ino), index);
    if (!added) check(it->second);
  }
  const auto [it, added] = byPath_.emplace(Resolved(path), index);
  if (!added) check(it->second);
  entries_.push_back(entry);
}

void PathChecks::Clash(const Entry& earlier, const Entry& later) const {
  // Told from the side of the file that would be written.
  const bool laterWrites = Written(later.role) && !(later.role == Role::Output && earlier.role == Role::Report);
  const Entry& writer = laterWrites ? later : earlier;
  const Entry& other = laterWrites ? earlier : later;
  if (writer.role == Role::Output && other.role == Role::Output)
    throw UsageError(earlier.owner + " and " + later.owner + " would both write " + later.path);
  if (writer.role == Role::Output && other.role == Role::Input && other.path == writer.owner)
    throw UsageError("the output of " + writer.owner + " would replace the file itself");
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
  throw UsageError(subject + " would replace " + what);
}

}  // namespace quarlin::cli
