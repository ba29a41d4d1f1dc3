// Loading a form file into the left pane.
#pragma once

#include <string>

#include "forms/file_access.h"
#include "forms/line_list.h"
#include "forms/text_form_parser.h"

namespace quarlin {

// Converts the form file at `fileName` into the temporary file "tmpdfm.asc" in `programDir`
// (in the per-user cache folder where that cannot be written) and loads its lines into `lines`.
// True when `lines` now holds the form's text lines; false on any failure, with no message.
//
// Every load deletes and recreates the temporary file; after a failed conversion it holds the
// lines written before the failure. A read-only "tmpdfm.asc", or a folder where it cannot be
// created, sends it to the cache folder. The form file may be of any kind that ConvertFormFile
// takes (form_file.h); `options` apply to text forms.
bool LoadDFM(const std::string& fileName, LineList& lines, const std::string& programDir = ProgramDir());
bool LoadDFM(const std::string& fileName, LineList& lines, const std::string& programDir,
             const TextFormOptions& options);

// The name of the temporary file.
inline constexpr const char* kTemporaryFormTextName = "tmpdfm.asc";

// The per-user cache folder that serves when the program's folder does not: "$XDG_CACHE_HOME/
// quarlin/", by default "~/.cache/quarlin/", with its trailing "/"; empty when neither variable
// gives a place.
std::string FallbackTemporaryDir();

}  // namespace quarlin
