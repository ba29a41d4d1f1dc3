/*
 * Finds two paths of a run that are one file when either is written. Add looks a file up by device
 * and inode if it exists, and then by its resolved, case-folded path; both maps lead to an index
 * in entries_. Two files that are only read may meet, while any other meeting ends in Clash, which
 * throws before the new entry is stored.
 */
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

// Only ASCII letters are folded; the bytes of other letters in UTF-8 stay as they are.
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
  // Names are moved from the end of `existing` to the front of `rest` until realpath succeeds.
  // With /a/link leading to /b and no "new" in it, /a/link/new fails once, `rest` becomes "new/"
  // and the result is "/b/new/".
  for (;;) {
    if (char* real = ::realpath(existing.c_str(), nullptr)) {
      fs::path resolved(real);
      ::free(real);
      return (resolved / rest).lexically_normal().string();
    }
    // Not even the root could be resolved and there is no name left to take off, so the loop must
    // end here.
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
  // These name a folder rather than a file in one, so the whole path is resolved and folders_ is
  // not used.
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
  // A link in the name itself is not followed here; for an existing file the device and inode,
  // which stat takes through links, cover that.
  return found->second + Folded(name);
}

void PathChecks::Add(const std::string& path, Role role, const std::string& owner) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return;
  const Entry entry{role, path, owner};
  // The index the entry gets when it is pushed at the end; the maps take it before that.
  const std::size_t index = entries_.size();
  const auto check = [&](std::size_t earlier) {
    const Entry& before = entries_[earlier];
    if (Written(before.role) || Written(role)) Clash(before, entry);
  };
  if (exists) {
    const auto [it, added] = byIdentity_.emplace(std::make_pair(std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)), index);
    if (!added) check(it->second);
  }
  const auto [it, added] = byPath_.emplace(Resolved(path), index);
  if (!added) check(it->second);
  entries_.push_back(entry);
}

}  // namespace quarlin::cli
