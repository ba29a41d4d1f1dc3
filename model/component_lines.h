// Where each component stands in the two texts the window shows side by side: its lines in the
// form text (its header line to its end line) and its with-block in the generated code, and
// back from a line of either text to the component it belongs to. A picture of the form uses
// them to tie a click on a control to its lines, and a line to the control it belongs to.
#pragma once

#include <vector>

#include "model/form_model.h"
#include "support/line_list.h"

namespace quarlin {

// A run of lines, both ends counted; `first` is -1 for none.
struct LineSpan {
  int first = -1;
  int last = -1;
  bool Empty() const { return first < 0; }
  bool operator==(const LineSpan&) const = default;
};

// The component's lines in the form text: its header line to its end line, or to the last line
// when no end line closes it. Empty for the made-up form of text without a header.
LineSpan FormTextLinesOf(const FormModel& model, int component);

// The innermost component whose lines hold `line` of the form text; -1 for none (a line before
// the form's header, or after its end). Components nest in the order of their headers, so this
// is a search among the headers and a climb to the parent that still holds the line.
int ComponentAtFormLine(const FormModel& model, int line);

// The with-blocks of the generated code, read once per run: each component's block is its line
// "  with NAME do begin" and the lines down to its "    end;", in every output the generator
// writes (procedure or unit, default or compilable). The blocks come in the order of the
// components, and a name that several components share is matched in that order too.
class WithBlockIndex {
 public:
  WithBlockIndex() = default;
  WithBlockIndex(const FormModel& model, const LineList& output);

  // The component's block; empty when the code has none for it.
  LineSpan BlockOf(int component) const;
  // The component whose block holds `line` of the code; -1 for a line outside every block.
  int ComponentAtLine(int line) const;
  bool Empty() const { return blocks_.empty(); }

 private:
  struct Block {
    LineSpan lines;
    int component;
  };
  std::vector<Block> blocks_;      // in the order of their lines
  std::vector<int> byComponent_;  // into blocks_, -1 for none
};

}  // namespace quarlin
