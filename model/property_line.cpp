/*
 * Splits a property line by offsets alone: SplitPropertyLine notes where the path and the "="
 * stand, and the value and its kind are worked out from those on each call. The views point into
 * the caller's text, which must outlive them.
 */
#include "model/property_line.h"

#include <algorithm>

namespace quarlin {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view PropertyLine::RawValue() const {
  const std::string_view rest = line.substr(equals + 1);
  // A value that is empty or all blanks makes the search give npos; clamped to the size, it yields
  // an empty view, where substr would throw. Kind() then answers None.
  return rest.substr(std::min(rest.find_first_not_of(' '), rest.size()));
}

ValueKind PropertyLine::Kind() const {
  const std::string_view value = RawValue();
  if (value.empty()) return ValueKind::None;
  const char c = value.front();
  if (c == '\'' || c == '#') return ValueKind::String;
  if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return ValueKind::Number;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return ValueKind::Name;
  if (c == '[') return ValueKind::Set;
  if (c == '(') return ValueKind::List;
  if (c == '{') return ValueKind::Binary;
  if (c == '<') return ValueKind::Collection;
  return ValueKind::Other;
}

PropertyLine SplitPropertyLine(std::string_view line, std::size_t equals) {
  PropertyLine property;
  property.line = line;
  property.lead = std::min(line.find_first_not_of(' '), line.size());
  property.equals = equals != std::string_view::npos ? equals : line.find('=');
  return property;
}

}  // namespace quarlin
