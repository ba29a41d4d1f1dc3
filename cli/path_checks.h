// Every file a run reads and writes, known by what it is on disk rather than by how its path is
// written, so that nothing the run writes replaces what it reads or another of its outputs.
#pragma once

#include <sys/types.h>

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
  // as they are, not replaced.
  void Add(const std::string& path, Role role, const std::string& owner = {});

 private:
  struct Entry {
    Role role;
    std::string path;
    std::string owner;
  };
  [[noreturn]] void Clash(const Entry& earlier, const Entry& later) const;
  std::string Resolved(const std::string& path);

  std::vector<Entry> entries_;
  std::map<std::pair<dev_t, ino_t>, std::size_t> byIdentity_;
  std::unordered_map<std::string, std::size_t> byPath_;
  std::unordered_map<std::string, std::string> folders_;  // resolved, by folder as written
};

}  // namespace quarlin::cli
