// Loading a form file into the left pane.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"
#include "readers/form_file.h"
#include "support/line_list.h"
#include "readers/text_form_parser.h"

namespace quarlin {

// Converts the form file at `fileName`, read from `files`, into `temporary` and loads its lines, read back from there
// as a text file loader reads them, into `lines`. True when `lines` now holds the form's text
// lines; false on any failure, with no message and `lines` as they were.
//
// Every load replaces the whole of the temporary text; after a failed conversion it holds the
// lines written before the failure. A temporary text that cannot be made fails the load. The
// form file may be of any kind that ConvertFormFile takes (form_file.h); `options` and `notes`
// are those of ConvertFormFile: the code page setting, and what the user should hear about the
// reading (a text form read as Windows-1252 because it is not UTF-8).
bool LoadDFM(const std::string& fileName, LineList& lines, TemporaryText& temporary,
             const TextFormOptions& options = {}, FormFileNotes* notes = nullptr, const FileSystem& files = Disk());

// The same, telling why a load failed in `error` (emptied when it succeeds): the form file's
// path and what is wrong with it as the converter says it, at an offset of a binary file or a
// line of a text one ("Main.dfm: offset 0: not a form file: the file is empty"); or what could
// not be opened, read or written, with the system's reason ("Cannot open file Main.dfm: No such
// file or directory", "Cannot write the form text to a temporary file in /tmp: No space left on
// device"). When the form file fails, that is what it tells, whatever else failed after it.
bool LoadDFM(const std::string& fileName, LineList& lines, TemporaryText& temporary, std::string& error,
             const TextFormOptions& options = {}, FormFileNotes* notes = nullptr, const FileSystem& files = Disk());

}  // namespace quarlin
