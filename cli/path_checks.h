// Every file a run reads and writes, known by what it is on disk rather than by how its path is
// written, so that nothing the run writes replaces what it reads or another of its outputs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarlin::cli {

class PathChecks {
 public:
  enum class Role { Input, Read, Output, Report };

  // Adds the file at `path`; `owner` is the input it belongs to (an output's or a companion
  // file's form file). UsageError when it is one file with a file added before and either is
  // written. Two paths are one file when they name the same existing file (its device and
  // inode, through links), or when they are the same once made absolute with the links of their
  // folders resolved, in any letter case: on the file systems of Windows and macOS, where
  // projects go, A.pas and a.pas are one file. Devices and FIFOs are left out: they are written
  // as they are, not replaced. On Windows a file's identity is its volume and file index, and a
  // path is made whole by the system (GetFullPathNameW) and compared ignoring case.
  void Add(const std::string& path, Role role, const std::string& owner = {});

 private:
  struct Entry {
    Role role;
    std::string path;
    std::string owner;
  };
  static bool Written(Role role) { return role == Role::Output || role == Role::Report; }
  [[noreturn]] void Clash(const Entry& earlier, const Entry& later) const;
  std::string Resolved(const std::string& path);

  std::vector<Entry> entries_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> byIdentity_;  // device, inode
  std::unordered_map<std::string, std::size_t> byPath_;
  std::unordered_map<std::string, std::string> folders_;  // resolved, by folder as written
};

}  // namespace quarlin::cli
