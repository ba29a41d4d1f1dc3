// Runs the generator over form text written inline in a test.
#pragma once

#include <string>
#include <vector>

#include "support/line_list.h"
#include "generator/generator.h"
#include "scripted_prompts.h"

namespace quarlin::testing {

using Lines = std::vector<std::string>;

struct GenerationRun {
  FormText form;  // its page the one of a form read automatically (Windows-1252)
  LineList output;
  Settings options;
  ScriptedPrompts prompts;
  Generator generator{form, output, prompts};

  explicit GenerationRun(const Lines& lines, std::string label = "UNIT1.DFM") {
    form.lines.Assign(lines);
    options.label = std::move(label);
  }
  Lines Run(bool unitMode = false) {
    options.mode = unitMode ? Mode::Unit : Mode::Procedure;
    generator.StartGeneration(options);
    return output.ToVector();
  }
};

// What the translation loop wrote: the lines after the form's with line, without the five
// closing lines of the default options ("", ShowModal, Free, "", "end;").
inline Lines Translated(const Lines& all) {
  std::size_t begin = 0;
  while (begin < all.size() && all[begin].rfind("  with ", 0) != 0) ++begin;
  const std::size_t end = all.size() >= 5 ? all.size() - 5 : all.size();
  if (begin + 1 > end) return {};
  return Lines(all.begin() + static_cast<std::ptrdiff_t>(begin) + 1, all.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace quarlin::testing
