// Writing the generated lines as a Pascal source file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "generator/unit_names.h"
#include "support/line_list.h"

namespace quarlin {

// Makes the bare first line "unit" of unit-mode output, or the unit heading an earlier save
// wrote there, the unit heading named after `path` (UnitNameForPath), which must make a unit
// name (EUnitNameError, before anything changes, where it makes none). Other first lines
// (procedure-mode output) stay as they are. EListError when `lines` is empty.
void NameUnit(const std::string& path, LineList& lines);

// The lines as the file holds them: each followed by CR LF.
std::string JoinLines(const LineList& lines);

// Hands the lines, each followed by CR LF, to `write`: lines that lie in the list's chunks with
// their line ends (the generator's output) as they lie, others gathered into pieces of a few
// hundred kilobytes.
void WriteLines(const LineList& lines, const std::function<void(std::string_view)>& write);

// Names the unit, then writes `lines` to `path` in `files`, replacing an existing file only once
// all of it is written. EListError on empty lines (no file is touched), EFCreateError, EWriteError.
void SavePasFile(const std::string& path, LineList& lines, FileSystem& files = Disk());

}  // namespace quarlin
