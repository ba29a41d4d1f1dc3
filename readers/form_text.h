// A form's text as the model and the writers read it: its lines, and the code page its 8-bit
// strings are in (FormFileNotes::page), which the reading found and which goes wherever the lines
// go.
#pragma once

#include "readers/code_pages.h"
#include "support/line_list.h"

namespace quarlin {

struct FormText {
  LineList lines;
  const CodePage* page = &Windows1252();
};

}  // namespace quarlin
