// Every file a run reads and writes, known by what it is on disk rather than by how its path is
// written, so that nothing the run writes replaces what it reads or another of its outputs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/file_system.h"

namespace quarlin::cli {

class PathChecks {
 public:
  enum class Role { Input, Read, Output, Report };

  explicit PathChecks(const FileSystem& files = Disk()) : files_(files) {}

  // Adds the file at `path`; `owner` is the input it belongs to (an output's or a companion
  // file's form file). When it is one file with a file added before and either is written, it
  // is not added, and what would go wrong is returned; otherwise nothing. A file that exists is
  // known by its identity (device and inode, or volume and file index, through links): two files
  // that exist are one only when that is the same. A path with nothing there yet is known by the
  // existing folder it leads to, as the system resolves it ("lnk/.." is the folder above the one
  // lnk names), and the rest of it in any letter case: on the file systems of Windows and macOS,
  // where projects go, A.pas and a.pas are one file. Devices and FIFOs are left out: they are
  // written as they are, not replaced.
  std::string Add(const std::string& path, Role role, const std::string& owner = {});
  // Adds standard input as a file the run reads, where it is one (a file redirected to it), so
  // that nothing written is that file, by any name (/dev/stdin, /dev/fd/0, the file's own).
  void AddStandardInput();

 private:
  struct Entry {
    Role role;
    std::string path;
    std::string owner;
    bool exists = false;
  };
  static bool Written(Role role) { return role == Role::Output || role == Role::Report; }
  std::string Clash(const Entry& earlier, const Entry& later) const;
  // Where `path` leads when nothing is there yet: the identity of the folder it lies in, or of
  // the nearest folder above that exists, and the rest of the path folded.
  std::string Place(const std::string& path);
  std::string FolderPlace(const std::string& folder);

  const FileSystem& files_;
  std::vector<Entry> entries_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> byIdentity_;  // device, inode
  std::unordered_multimap<std::string, std::size_t> byPlace_;
  std::unordered_map<std::string, std::string> folders_;  // the place of each folder as written
};

}  // namespace quarlin::cli
