// The one entry to the core: a form file (or the form text of one read already) and one
// complete Settings value in; the code, the form text, and what the user should hear of the form
// out. The desktop app, the command line and the web page each fill the settings and call it;
// the companion Pascal file is read through the FileSystem given, the questions go to the
// Prompts given.
#pragma once

#include <string>
#include <vector>

#include "files/file_bytes.h"
#include "files/file_system.h"
#include "generator/prompts.h"
#include "generator/settings.h"
#include "readers/form_text.h"
#include "support/line_list.h"

namespace quarlin {

// What a run that met inherited or inline objects says of its form file, after the file's name.
inline constexpr char kAncestorPartsNotice[] =
    "it takes components from an ancestor form or a frame (inherited or inline objects); the components it does "
    "not change are in the ancestor's form file, not in this one, and the generated code does not create them";

struct Conversion {
  // The form text, and the page it was read in (Product::FormText and Product::Both).
  FormText formText;
  // The generated lines, each to be followed by CR LF (Product::Code and Product::Both).
  LineList code;
  int components = 0;          // the components the code creates, the form not counted
  bool ancestorParts = false;  // the form has inherited or inline objects (kAncestorPartsNotice)
  // How the form was read, then what the generated code leaves out or needs.
  std::vector<std::string> notices;
  // What the command line prints of them (the ancestor parts first), each a warning line naming
  // the form file, or standard input.
  std::string warnings;
  // The code the desktop app's right pane held was kept: nothing was generated.
  bool kept = false;
};

// Converts the form file `formFile` as `settings` say (Settings::product: its code, its form text,
// or both). Its bytes are let go of as soon as its form text is made, and the form text, unless
// asked for, once the code is made. EFormFileError for a file that is not a form file, or is
// damaged; the errors of the run.
Conversion ConvertForm(FileBytes&& formFile, const Settings& settings, const FileSystem& files, Prompts& prompts);

// The code of the form text of a form file read already (the desktop app's left pane), written
// into `code` (its right pane) as the run goes: asks first whether to keep the lines `code`
// holds ("Save Changes to Pas?"), and keeps them when told to (the result is `kept`). On an error
// `code` keeps the lines written so far. The result's own code and form text stay empty.
Conversion ConvertForm(const FormText& formText, const Settings& settings, const FileSystem& files,
                       Prompts& prompts, LineList& code);

// The warning lines of `notices` about the form named `form` (its file, or standard input).
std::string NoticeWarnings(const std::vector<std::string>& notices, const std::string& form);
// Those of a conversion (Conversion::warnings, with the form named otherwise): the ancestor
// parts first, then the notices.
std::string ConversionWarnings(const Conversion& conversion, const std::string& form);

// The warning line of a run that no user answers about the missing companion file `notFound`
// (questions::FileNotFound), about the form named `form` where that is given.
std::string NoCompanionWarning(const std::string& form, const Message& notFound);

}  // namespace quarlin
