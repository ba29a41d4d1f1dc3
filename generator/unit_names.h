// The names of the units the code is written as, and of the files that hold them. Delphi and
// Free Pascal find a unit by its file's name, so the two must agree, and the name must be a
// Pascal identifier (ASCII letters, digits and "_", not beginning with a digit, no word the
// language reserves), or such identifiers joined by dots. One rule for every place a unit is
// named: the batch's NAME_rt.pas, -o, the desktop app's Save dialog, the web page's download.
#pragma once

#include <string>
#include <string_view>

#include "support/errors.h"

namespace quarlin {

// A file whose name makes no unit name was to hold a unit; the message names the file, why,
// and a name that would do.
class EUnitNameError : public QuarlinError {
 public:
  using QuarlinError::QuarlinError;
};

// Why `name` makes no unit name: "it begins with a digit", "it holds a blank", "it holds the
// letter ê, which is not ASCII", "it is a word Pascal reserves"; empty when it makes one.
std::string WhyNoUnitName(std::string_view name);

// A unit name made from `name`: `name` itself where it makes one; else with the letters of its
// accented Latin letters (ê: e), "_" for each run of other characters that cannot stand in a
// name, "_" before a leading digit, "1" after a reserved word, and "Unit1" where nothing is left.
std::string SuggestedUnitName(std::string_view name);

// The unit name a file gives: its file-name part without its extension (empty for ".pas").
std::string UnitNameForPath(std::string_view path);

// The file name that the unit of a file named `fileName` would match: `fileName` itself where its
// name makes a unit name, else the unit name suggested with its extension (".pas" for none):
// "Main Form.pas" gives "Main_Form.pas".
std::string MatchingUnitFileName(std::string_view fileName);

// Refuses, with EUnitNameError, a file that is to hold a unit but whose name makes none:
// "1-settings.pas: a unit's file is named as the unit, and 1-settings makes no unit name (it
// begins with a digit); _1_settings.pas would".
void RequireUnitFileName(std::string_view path);

// The file name the code of the form file `formFileName` takes where the user names none,
// NAME_rt.pas beside the form (NAME.pas is the form's own hand-written unit in every Delphi and
// Lazarus project; `beside` false: NAME.pas, under an output folder), for a unit NAME_rt made a
// unit name where it is none.
std::string ResultFileName(std::string_view formFileName, bool unit, bool beside = true);

// What the user is to hear where the form file's own name makes no unit name: "its file name
// makes no Pascal unit name (it holds a blank): the unit is named Main_Form_rt"; empty where it
// makes one.
std::string UnitNameNotice(std::string_view formFileName, std::string_view unitName);

}  // namespace quarlin
