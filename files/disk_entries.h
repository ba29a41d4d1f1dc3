// What the disk says of a path: what lies there, and what a folder holds, in the shape the file
// system interface gives them (FileSystem::Status and ListFolder). Each system has its own.
#pragma once

#include <string>
#include <vector>

#include "files/file_system.h"

namespace quarlin {

FileStatus DiskStatus(const std::string& path);
// The same of standard input.
FileStatus DiskStandardInput();
// EFOpenError with the reason when the folder cannot be read.
std::vector<FolderEntry> ListDiskFolder(const std::string& path);

}  // namespace quarlin
