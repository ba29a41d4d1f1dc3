// Loading a form file into the left pane.
#pragma once

#include <string>
#include <string_view>

#include "readers/form_file.h"
#include "support/line_list.h"
#include "readers/text_form_parser.h"

namespace quarlin {

// The form text on its way into the left pane: a temporary file of the process's own in $TMPDIR
// (/tmp when that is not set), made at the first load and kept for the next ones. It is readable
// and writable by its owner only and has no name from the moment it is made (O_TMPFILE where the
// file system has it, otherwise a name that is removed at once), so that no other process, nor
// another instance of the program, can read it, replace it or put its own text in its place; the
// system frees it when the process ends, however it ends.
class TemporaryFormText {
 public:
  TemporaryFormText() = default;
  ~TemporaryFormText();
  TemporaryFormText(const TemporaryFormText&) = delete;
  TemporaryFormText& operator=(const TemporaryFormText&) = delete;

  // Makes the file if there is none yet, then replaces its whole content with `text`. False when
  // the file cannot be made or written, with the folder and the system's reason in `*why` when
  // given; a later call tries to make it again.
  bool Replace(std::string_view text, std::string* why = nullptr);

  // The whole content, read through the file's own descriptor (empty before the first Replace).
  // EReadError, with the folder and the reason, when reading fails.
  std::string Read() const;

 private:
  int fd_ = -1;
  std::string folder_;  // where the file was made
};

// Converts the form file at `fileName` into `temporary` and loads its lines, read back from there
// as a text file loader reads them, into `lines`. True when `lines` now holds the form's text
// lines; false on any failure, with no message and `lines` as they were.
//
// Every load replaces the whole of the temporary text; after a failed conversion it holds the
// lines written before the failure. A temporary file that cannot be made fails the load. The
// form file may be of any kind that ConvertFormFile takes (form_file.h); `options` and `notes`
// are those of ConvertFormFile: the code page setting, and what the user should hear about the
// reading (a text form read as Windows-1252 because it is not UTF-8).
bool LoadDFM(const std::string& fileName, LineList& lines, TemporaryFormText& temporary,
             const TextFormOptions& options = {}, FormFileNotes* notes = nullptr);

// The same, telling why a load failed in `error` (emptied when it succeeds): the form file's
// path and what is wrong with it as the converter says it, at an offset of a binary file or a
// line of a text one ("Main.dfm: offset 0: not a form file: the file is empty"); or what could
// not be opened, read or written, with the system's reason ("Cannot open file Main.dfm: No such
// file or directory", "Cannot write the form text to a temporary file in /tmp: No space left on
// device"). When the form file fails, that is what it tells, whatever else failed after it.
bool LoadDFM(const std::string& fileName, LineList& lines, TemporaryFormText& temporary, std::string& error,
             const TextFormOptions& options = {}, FormFileNotes* notes = nullptr);

}  // namespace quarlin
