// The generation settings. Each member is the check mark of the Options menu item of that name;
// the generator asks for a mark at the moment it takes the decision the mark governs, so the
// desktop app answers straight from its menu.
#pragma once

namespace quarlin {

class GenerationOptions {
 public:
  virtual ~GenerationOptions() = default;

  // String Properties: exactly one of the three is checked.
  virtual bool IncludeStr() const = 0;
  virtual bool UnIncludeStr() const = 0;
  virtual bool AlwaysPromptStr() const = 0;
  // Binary Properties: exactly one of the three is checked.
  virtual bool IncludeBlob() const = 0;
  virtual bool UnIncludeBlob() const = 0;
  virtual bool AlwaysPromptBlob() const = 0;
  // Events: checked, event assignments are written as comments.
  virtual bool Comment1() const = 0;
  // TextHeight Property: checked, the TextHeight line is written as a comment, else left out.
  virtual bool IncludeTH() const = 0;
  // ShowModal Line and Form Free Line: checked, the procedure ends with that line.
  virtual bool IncludeSM() const = 0;
  virtual bool IncludeFF() const = 0;
  // Compilable Code: checked, the code is written to compile and build the same form: each
  // component is created as what it is (a control, a menu item, a non-visual component), not
  // every one as a control.
  virtual bool Compilable1() const = 0;
};

enum class Inclusion { Include, Omit, Ask };

// A plain value of the settings, for the command line and the tests. Its defaults are the
// Options menu's state at start.
struct GenerationOptionValues final : GenerationOptions {
  Inclusion strings = Inclusion::Include;
  Inclusion binary = Inclusion::Include;
  bool commentEvents = true;
  bool textHeightAsComment = false;
  bool showModal = true;
  bool freeForm = true;
  bool compilable = false;

  bool IncludeStr() const override { return strings == Inclusion::Include; }
  bool UnIncludeStr() const override { return strings == Inclusion::Omit; }
  bool AlwaysPromptStr() const override { return strings == Inclusion::Ask; }
  bool IncludeBlob() const override { return binary == Inclusion::Include; }
  bool UnIncludeBlob() const override { return binary == Inclusion::Omit; }
  bool AlwaysPromptBlob() const override { return binary == Inclusion::Ask; }
  bool Comment1() const override { return commentEvents; }
  bool IncludeTH() const override { return textHeightAsComment; }
  bool IncludeSM() const override { return showModal; }
  bool IncludeFF() const override { return freeForm; }
  bool Compilable1() const override { return compilable; }
};

}  // namespace quarlin
