// The generator's run state. It lives as long as its generator; StartGeneration resets what a
// run needs, everything else keeps its last value between runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/elastra.h"

namespace quarlin {

struct GenerationState {
  // Procedure mode (false) or unit mode (true); set by the command before the run.
  bool UnitMode = false;
  std::string FormName;
  // The form text line being translated.
  int LineIndex = 0;
  // The names of the open objects, the form first. Exists only during a run.
  std::unique_ptr<std::vector<std::string>> NameStack;

  // Where the generated code receives its declarations. Always
  // TypeInsertPos <= ConstInsertPos <= VarInsertPos <= number of output lines; appending at the
  // end moves none of them, and whoever inserts before a position advances it.
  int TypeInsertPos = 0;   // array types (and, once, THex) go here
  int ConstInsertPos = 0;  // binary constants (and, once, "const") go here
  int VarInsertPos = 0;    // component declarations go here

  // The last object or end line was an end line: its with-block is closed already.
  bool JustClosed = false;
  // The THex type, HexToStream and MStream are still to be written.
  bool HexTypePending = true;
  // The "const" line is still to be written.
  bool ConstPending = true;
  // Numbers the binary constants of a run.
  int HexConstCounter = 1;
  // The digits of the binary value being translated; exists only meanwhile.
  std::unique_ptr<TElastra> HexDigits;
};

}  // namespace quarlin
