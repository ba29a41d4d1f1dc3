// The files a run writes beside their targets before it renames them over: known by name, so
// that an interrupted run can remove them before it ends.
#pragma once

#include <string>

namespace quarlin {

// Creates a new file from `pathTemplate` (ending in "XXXXXX", which mkostemp replaces) and
// records its name; the descriptor, or -1 with errno set.
int CreateTemporaryFile(std::string& pathTemplate);

// Renames the recorded file `from` to `to` and forgets it; false with errno set on failure (the
// file is then still recorded).
bool RenameTemporaryFile(const std::string& from, const std::string& to);

// Removes the recorded file and forgets it.
void RemoveTemporaryFile(const std::string& path);

// Removes every recorded file and holds off any further creation or rename for good: what an
// interrupted program calls last, before it ends. Safe from a thread of its own while the other
// threads go on.
void RemoveAllTemporaryFilesForExit();

}  // namespace quarlin
