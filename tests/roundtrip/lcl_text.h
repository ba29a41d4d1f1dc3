// The LCL's text form of a component (what its writer gives for a form): parsed into objects
// with their properties, and two such forms compared after normalising what the generated code
// cannot and need not reproduce.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarlin::roundtrip {

struct LclObject {
  std::string header;  // "object Button1: TButton", as written
  std::string name;    // Button1; empty for a nameless object
  // Path (Font.Name, Items.Strings) and value, the value's continuation lines joined to it with
  // "\n"; in the order written.
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<LclObject> children;
};

// Parses the text; throws std::runtime_error for text that is not an object.
LclObject ParseLclText(const std::string& text);

// "Form1", "Form1.Panel1", "Form1.#2" for a nameless third child.
std::string ObjectPath(const std::string& parentPath, const LclObject& object, std::size_t index);

// The classes a form text names on its object, inherited and inline lines ("object Button1:
// TButton", "inherited Panel1: TPanel [2]", "object TTimer" for a nameless one), but the root's:
// the original is read into a plain TForm. These are the classes the LCL's reader must find
// registered, whatever the generated code makes of them.
std::set<std::string> FormClasses(const std::string& formText);

// Compares the form the generated code built with the original read by the LCL, both as the
// LCL writes them, whole. Normalised first, only what must differ:
//   - the root's header: the generated form is a plain TForm whose name the code leaves empty;
//   - the order of the properties inside each object;
//   - the root's LCLVersion, which the LCL's reader records in every form it loads;
//   - ClientWidth and ClientHeight: a form read without a window keeps the client size of its
//     constructor there; the size itself is compared through Width and Height;
//   - the original's texts that are not UTF-8: the LCL's reader keeps the bytes of a Delphi
//     form's 8-bit strings, which are Windows-1252, in strings it takes for UTF-8; they are
//     compared as the text they stand for. The generated form's texts are compared as the bytes
//     the code gave them.
// Returns the first difference, "Form1.Button1.Caption: generated 'OK', original 'Cancel'",
// or nothing when the two are the same.
std::optional<std::string> CompareForms(const LclObject& generated, const LclObject& original);

// The events of the built form and of the original as the peer lists them (a line each, "Form1.Button1.OnClick =
// Button1Click"): the first event they set otherwise, "Form1.Button1.OnClick: generated absent,
// original Button1Click", or nothing when the two are the same.
std::optional<std::string> CompareEvents(const std::string& generated, const std::string& original);

}  // namespace quarlin::roundtrip
