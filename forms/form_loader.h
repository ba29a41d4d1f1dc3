// Loading a form file into the left pane.
#pragma once

#include <string>

#include "forms/file_access.h"
#include "forms/line_list.h"

namespace quarlin {

// Converts the form file at `fileName` into the temporary file "tmpdfm.asc" in `programDir`
// (in the per-user cache folder where that cannot be written) and loads its lines into `lines`.
// True when `lines` now holds the form's text lines; false on any failure, with no message.
bool LoadDFM(const std::string& fileName, LineList& lines, const std::string& programDir = ProgramDir());

}  // namespace quarlin
