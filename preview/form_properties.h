// The property lines of one component of the form text, read for the layout: each path with its
// value, a list's lines and binary data's bytes gathered, collections stepped over.
//
// The form text writes a value as a number, a string ('x' with ''-doubled quotes and #codes,
// pieces joined by "+" over several lines), an identifier, a set [a, b], a list ( ... ) of
// values one a line, binary data { ... } of two hex digits per byte, or a collection < ... >.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/form_model.h"

namespace quarlin {

struct FormProperty {
  std::string path;                 // as the form gives it ("Font.Height")
  std::string value;                // the value text, its string pieces joined; "(" or "{" for blocks
  std::vector<std::string> list;    // a list's values, one per line as written
  std::string bytes;                // binary data, decoded
};

class ComponentProperties {
 public:
  ComponentProperties() = default;
  // The property lines of component `index` of `model`: those between its header and its first
  // child or end line, outside collections.
  ComponentProperties(const FormModel& model, int index);

  // The property of that path, in any letter case; nullptr when the component gives none.
  const FormProperty* Find(std::string_view path) const;
  bool Has(std::string_view path) const { return Find(path) != nullptr; }
  std::optional<long long> Integer(std::string_view path) const;
  int IntegerOr(std::string_view path, int fallback) const;
  // An identifier value (alClient, True), empty when none.
  std::string_view Identifier(std::string_view path) const;
  bool Boolean(std::string_view path, bool fallback) const;
  // A string value decoded into UTF-8; nullopt when none is given.
  std::optional<std::string> Text(std::string_view path) const;
  // A set's members ([akLeft, akTop]); nullopt when none is given.
  std::optional<std::vector<std::string>> Set(std::string_view path) const;
  // A list of strings (Items.Strings, Lines.Strings), decoded.
  std::vector<std::string> Strings(std::string_view path) const;

  const std::vector<FormProperty>& All() const { return properties_; }

 private:
  std::vector<FormProperty> properties_;
};

// The text of a string value as the form writes it ('It''s'#13#10'next'), in UTF-8: the
// characters between apostrophes as they stand (in the form text as it is shown, shown_text.h),
// #codes as UTF-16 code units. Text that is not a string comes back as it is.
std::string DecodeFormString(std::string_view value);

// A number value, nullopt for anything else.
std::optional<long long> ParseFormInteger(std::string_view value);

}  // namespace quarlin
