// What a line of generated Pascal must be, whatever the form held.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarlin::testing {

// How a compiler finds the end of a comment. Free Pascal's own modes (fpc, and objfpc, which
// Lazarus uses) nest comments: a "{" inside a brace comment needs a "}" of its own, a "(*"
// inside "(* *)" a "*)" of its own; neither kind counts the other's marks. Delphi, and Free
// Pascal's delphi, tp and other modes, nest nothing: a comment ends at its first closing mark.
enum class CommentRule { Nesting, Flat };

// The code of `text` as a compiler following `rule` reads it: strings kept whole, each comment
// replaced by a blank. False when a string or comment is still open at the end of the text.
// A string ends with its line; so does a "//" comment.
inline bool CodeOf(std::string_view text, CommentRule rule, std::string& code) {
  code.clear();
  const bool nesting = rule == CommentRule::Nesting;
  auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'') {
      // Up to the closing apostrophe; a doubled one stands for itself and the string goes on.
      const std::size_t start = i++;
      for (;;) {
        if (i >= text.size() || lineEnd(text[i])) return false;
        if (text[i] == '\'') {
          if (i + 1 < text.size() && text[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      code.append(text.substr(start, i - start));
    } else if (c == '{') {
      int depth = 1;
      for (++i; depth > 0; ++i) {
        if (i >= text.size()) return false;
        if (text[i] == '}') --depth;
        else if (text[i] == '{' && nesting) ++depth;
      }
      code += ' ';
    } else if (c == '(' && i + 1 < text.size() && text[i + 1] == '*') {
      // "(*)" opens a comment and does not close it.
      int depth = 1;
      for (i += 2; depth > 0;) {
        if (i >= text.size()) return false;
        if (text.compare(i, 2, "*)") == 0) {
          --depth;
          i += 2;
        } else if (nesting && text.compare(i, 2, "(*") == 0 && text.compare(i + 1, 2, "*)") != 0) {
          // Inside a comment, "(*)" reads as "(" and the "*)" that ends it.
          ++depth;
          i += 2;
        } else {
          ++i;
        }
      }
      code += ' ';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && !lineEnd(text[i])) ++i;
      code += ' ';
    } else {
      code += c;
      ++i;
    }
  }
  return true;
}

// Whether every string and comment of `line` ends on it, and at the same place for every
// compiler, so that nothing of it can run on into the code of the lines after it nor be code
// to one compiler and comment to another; and, where the line begins with a comment (not a
// directive), whether it is comment to its end, as the generator writes them: a value that
// ends it early leaves code behind it. Checked line by line, this holds for the whole text:
// each line begins with nothing open, as the first one does, since the one before it left
// nothing open; the attack of a comment opened on one line and ended on another is caught on
// the line that opens it.
inline bool LeavesNothingOpen(std::string_view line) {
  std::string nested, flat;
  if (!CodeOf(line, CommentRule::Nesting, nested) || !CodeOf(line, CommentRule::Flat, flat) || nested != flat)
    return false;
  const std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string_view::npos) return true;
  const std::string_view text = line.substr(lead);
  const bool comment = (text.starts_with('{') && !text.starts_with("{$")) || text.starts_with("(*") || text.starts_with("//");
  return !comment || nested.find_first_not_of(' ') == std::string::npos;
}

}  // namespace quarlin::testing
