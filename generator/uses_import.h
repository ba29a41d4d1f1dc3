// The uses clause of the Pascal file that belongs to a form file, copied into a unit.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "support/line_list.h"
#include "generator/prompts.h"

namespace quarlin {

// The form file's path with its last three characters replaced by "pas" (MAIN.DFM gives
// MAIN.pas).
std::string CompanionPath(std::string_view formFilePath);

// Where the lines of a clause go, one after another.
using AddLine = std::function<void(std::string_view line)>;

// Adds the uses clause of the Pascal file at `path` in `files` with `add`: from the first line that
// holds "uses" up to and including the first line from there that holds ";". A missing file is
// reported through `prompts`, which may name another one or give up (then nothing is added).
// A file without a clause, or a clause that does not end, raises EListError naming the file,
// after the lines found so far were added. At most `limit` bytes are read (ETooLargeError);
// `from` tells whether the user named `path` or it was found beside the form (then it must be a
// regular file: a FIFO or a link to a device there fails at once); a file the user chooses
// instead is the user's.
void ImportUses(std::string path, Prompts& prompts, const AddLine& add, const FileSystem& files = Disk(),
                std::size_t limit = kDefaultSizeLimit, PathFrom from = PathFrom::User);

// The clause of a Pascal file's lines `source`, added as ImportUses adds it.
void CopyUsesClause(const LineList& source, const AddLine& add);

}  // namespace quarlin
