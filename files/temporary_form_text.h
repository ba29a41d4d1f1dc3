// The private temporary form text of the disk.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace quarlin {

// The form text on its way into the left pane: a temporary file of the process's own in $TMPDIR
// (/tmp when that is not set), made at the first load and kept for the next ones. It is readable
// and writable by its owner only and has no name from the moment it is made (O_TMPFILE where the
// file system has it, otherwise a name that is removed at once), so that no other process, nor
// another instance of the program, can read it, replace it or put its own text in its place; the
// system frees it when the process ends, however it ends.
class TemporaryFormText final : public TemporaryText {
 public:
  TemporaryFormText() = default;
  ~TemporaryFormText();
  TemporaryFormText(const TemporaryFormText&) = delete;
  TemporaryFormText& operator=(const TemporaryFormText&) = delete;

  // Makes the file if there is none yet, then replaces its whole content with `text`. False when
  // the file cannot be made or written, with the folder and the system's reason in `*why` when
  // given; a later call tries to make it again.
  bool Replace(std::string_view text, std::string* why = nullptr) override;

  // The whole content, read through the file's own descriptor (empty before the first Replace).
  // EReadError, with the folder and the reason, when reading fails.
  std::string Read() const override;

 private:
  int fd_ = -1;
  std::string folder_;  // where the file was made
};

}  // namespace quarlin
