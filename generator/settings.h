// What one run of the generator is to write: the options of the desktop app's menu or of the
// command line, taken as they stand when the run starts. The defaults are the Options menu's
// state at start.
#pragma once

#include <cstddef>
#include <string>

namespace quarlin {

class ComponentClasses;
struct CodePage;

// What becomes of a string list or of binary data: written, left out, or asked about each time.
enum class Inclusion { Include, Omit, Ask };
// Event assignments are written as comments, or as assignments.
enum class Events { Comment, Assign };
// The TextHeight line is left out, or written as a comment.
enum class TextHeight { Omit, Comment };
// A procedure CreateForm_<form>, or a unit around it.
enum class Mode { Procedure, Unit };

struct Settings {
  Inclusion strings = Inclusion::Include;
  Inclusion binary = Inclusion::Include;
  Events events = Events::Comment;
  TextHeight textHeight = TextHeight::Omit;
  // The procedure ends with the ShowModal line, and with the line that frees the form.
  bool showModal = true;
  bool freeForm = true;
  // The code is written to compile and build the same form: each component is created as what it
  // is (a control, a menu item, a non-visual component), not every one as a control.
  bool compilable = false;
  Mode mode = Mode::Procedure;
  // The name the header comment gives the form file (the caption over the left pane).
  std::string label;
  // The form file's path; unit mode takes the uses clause of the Pascal file beside it.
  std::string formFilePath;
  // A Pascal file to take the uses clause from instead; empty for the companion file.
  std::string usesFile;
  // The most read of that file (the command line's --max-size).
  std::size_t usesLimit = std::size_t{1} << 30;
  // The classes compilable code is written for; the standard ones when null. Must outlive the run.
  const ComponentClasses* classes = nullptr;
  // The code page the form file was read in (PageReading::page), that of the 8-bit strings of
  // the form text: compilable code writes their characters in UTF-8 for Free Pascal. Null for
  // Windows-1252; a text form read as UTF-8 has only ASCII 8-bit strings.
  const CodePage* codePage = nullptr;
  // The threads the run may take for a large form (1: the calling thread alone). The output is
  // the same whatever it is.
  unsigned threads = 1;
};

}  // namespace quarlin
