// What one run is to make of a form: the options of the desktop app's menu or of the command
// line, taken as they stand when the run starts, with all it needs to know besides (the form
// file, its companion file, the classes, how the form is read). One value a run, complete: the
// front ends fill it and the core takes nothing from anywhere else. The defaults are the Options
// menu's state at start.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "readers/text_form_parser.h"

namespace quarlin {

class ComponentClasses;

// What becomes of a string list or of binary data: written, left out, or asked about each time.
enum class Inclusion { Include, Omit, Ask };
// Event assignments are written as comments, or as assignments.
enum class Events { Comment, Assign };
// The TextHeight line is left out, or written as a comment.
enum class TextHeight { Omit, Comment };
// A procedure CreateForm_<form>, or a unit around it.
enum class Mode { Procedure, Unit };
// What a conversion of a form file hands back: the code (the form text let go of as soon as the
// code is made, so that a large form's text is not held beside its code), the form text alone
// (`quarlin text`), or both.
enum class Product { Code, FormText, Both };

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
  Product product = Product::Code;
  // The name the header comment gives the form file (the caption over the left pane); the form
  // file's name when not given, "stdin" without a form file.
  std::optional<std::string> label;
  // The form file's path; empty for a form without a file (standard input). Unit mode takes the
  // uses clause of the Pascal file beside it.
  std::string formFilePath;
  // A Pascal file to take the uses clause from instead; empty for the companion file.
  std::string usesFile;
  // The most read of that file (the command line's --max-size).
  std::size_t usesLimit = std::size_t{1} << 30;
  // Unit mode: the heading names the unit ("unit NAME;", UnitNameForPath) after `unitFile`, the
  // file the unit is written to, or where that is empty after the form file, or without either
  // after the form. Unless `namedUnit`, it is the bare "unit" line that saving names after the
  // file it saves to (the desktop app, which learns that file only then).
  bool namedUnit = false;
  std::string unitFile;
  // The classes compilable code is written for; the standard ones when null.
  std::shared_ptr<const ComponentClasses> classes;
  // How the form file is read: the code page of its 8-bit text (automatic, or one named) and the
  // threads a large form may take, for its reading, its model and its code alike (1: the calling
  // thread alone). The page the form was read in goes with its form text (FormText::page).
  TextFormOptions reading;
};

}  // namespace quarlin
