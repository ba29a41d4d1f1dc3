// The record of the files written beside their targets, which both systems' temporary files
// keep. Creating, renaming and removing a file and recording it happen together under the gate,
// shared among the threads that write; the last clean-up takes it whole, so that it sees no file
// that exists but is not recorded yet, and none that is recorded but renamed already.
#pragma once

#include <functional>
#include <shared_mutex>
#include <string>

namespace quarlin::temporary_record {

std::shared_mutex& Gate();
// Raises what the set raises (bad_alloc), leaving the record as it was.
void Record(const std::string& path);
void Forget(const std::string& path);
// Takes the gate for good (the program ends next), removes every recorded file with `remove`
// and forgets them.
void RemoveAllForExit(const std::function<void(const std::string&)>& remove);

}  // namespace quarlin::temporary_record
