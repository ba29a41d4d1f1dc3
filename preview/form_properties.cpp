/*
 * Gathers the property lines of one component into path and value pairs, then converts a value
 * only when it is asked for. The constructor walks the lines once, joining continued strings,
 * collecting lists, decoding binary blocks and stepping over collections. The typed getters go
 * through Find and hand the stored text to the parsers here, so a string keeps its quotes and
 * #codes until Text or Strings decodes it. Pointers and views handed out refer to the stored
 * properties and must not outlive them.
 */
#include "preview/form_properties.h"

#include <cctype>
#include <charconv>

#include "readers/unicode.h"

namespace quarlin {

namespace {

// The casts matter: as a signed char, a UTF-8 byte above 127 would be negative, count as blank and
// be cut off.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The blank before the plus is required, so a line that is a lone "+" does not count as continued.
bool EndsWithPlus(std::string_view line) { return line.size() >= 2 && line.ends_with(" +"); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Digits pair up within one line only: an odd digit at the end is dropped, not carried over to the
// next line. At a character that is no hex digit the scan moves on by one and tries to pair again.
void AppendHex(std::string& out, std::string_view line) {
  for (std::size_t i = 0; i + 1 < line.size();) {
    const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
    if (high < 0 || low < 0) {
      ++i;
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
}

// The bounds of a component's own property lines: after its header, up to its first child's
// header or its end line.
int OwnLinesEnd(const FormModel& model, int index) {
  const auto& components = model.Components();
  const std::size_t next = static_cast<std::size_t>(index) + 1;
  // A first child directly follows its parent in the component list, so looking at the next entry
  // is enough.
  if (next < components.size() && components[next].parent == index && components[next].headerLine >= 0)
    return components[next].headerLine;
  const int end = components[static_cast<std::size_t>(index)].endLine;
  // Without an end line the component runs to the end of the text.
  return end >= 0 ? end : model.LineCount();
}

}  // namespace

std::string DecodeFormString(std::string_view value) {
  value = Trim(value);
  // Numbers and identifiers come back trimmed but otherwise unchanged.
  if (value.empty() || (value.front() != '\'' && value.front() != '#')) return std::string(value);
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (c == '\'') {
      ++i;
      while (i < value.size()) {
        if (value[i] == '\'') {
          // Inside quotes a doubled apostrophe is one character and a single one closes the piece:
          // 'It''s' gives It's. A piece that is never closed runs to the end of the value.
          if (i + 1 < value.size() && value[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += value[i++];
      }
    } else if (c == '#') {
      const auto number = [&] {
        ++i;
        // The code is capped at 0x10FFFF after each digit, so a long run of digits cannot
        // overflow. A # without digits gives 0.
        unsigned long code = 0;
        while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])))
          code = std::min<unsigned long>(code * 10 + static_cast<unsigned long>(value[i++] - '0'), 0x10FFFF);
        return code;
      };
      unsigned long code = number();
      // #codes are UTF-16 code units: a surrogate pair is one character.
      if (code >= 0xD800 && code < 0xDC00 && i < value.size() && value[i] == '#') {
        const std::size_t at = i;
        const unsigned long low = number();
        if (low >= 0xDC00 && low < 0xE000) {
          // For #55357#56832 the units are 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else {
          // The second code is no low surrogate, so step back to its # and let the outer loop read
          // it as a character of its own.
          i = at;
        }
      }
      AppendUtf8(out, static_cast<char32_t>(code));
    } else {
      ++i;  // the "+" joining pieces and the blanks around it
    }
  }
  return out;
}

std::optional<long long> ParseFormInteger(std::string_view value) {
  value = Trim(value);
  // from_chars takes a minus sign but no plus, so a leading plus is removed first.
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  long long number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole text must be used up: "12px", an empty value and a number beyond long long all give
  // nullopt.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

ComponentProperties::ComponentProperties(const FormModel& model, int index) {
  const auto& component = model.Components()[static_cast<std::size_t>(index)];
  const int end = OwnLinesEnd(model, index);
  // Depth of open collections. Lines inside one are skipped, so that an item's Width, say, is not
  // taken for the component's own.
  int collections = 0;
  for (int i = component.headerLine + 1; i < end; ++i) {
    const std::string_view line = Trim(model.Line(i));
    if (line.empty()) continue;
    if (collections > 0) {
      if (line.ends_with("= <")) ++collections;
      else if (line == "end>" || line.ends_with(" end>")) --collections;
      continue;
    }
    if (line.find('=') == std::string_view::npos) continue;
    const PropertyLine given = model.PropertyAt(i);
    const std::string_view value = given.Value();
    FormProperty property;
    property.path = std::string(given.Path());
    if (value == "<") {
      collections = 1;
      continue;
    }
    if (value == "(") {
      property.value.assign(1, '(');  // GCC 12 on mingw warns (-Wrestrict) of a one-letter literal here
      std::string pending;
      // The block loops advance the same i as the outer loop, which therefore resumes after the
      // closing line.
      for (++i; i < end; ++i) {
        std::string_view item = Trim(model.Line(i));
        const bool last = item.ends_with(')') && !EndsWithPlus(item);
        // The closing bracket may share a line with the last value, so it is cut off before the
        // value is stored.
        if (last) item = Trim(item.substr(0, item.size() - 1));
        if (!pending.empty()) pending += ' ';
        pending += item;
        // A value continued over lines stays one entry: 'a' + followed by 'b' is stored as 'a' +
        // 'b', and DecodeFormString later skips the plus. A closing bracket on a line of its own
        // adds no entry.
        if (!EndsWithPlus(item)) {
          if (!pending.empty()) property.list.push_back(std::move(pending));
          pending.clear();
        }
        if (last) break;
      }
    } else if (value == "{") {
      property.value.assign(1, '{');
      for (++i; i < end; ++i) {
        std::string_view data = Trim(model.Line(i));
        const bool last = data.ends_with('}');
        if (last) data.remove_suffix(1);
        AppendHex(property.bytes, data);
        if (last) break;
      }
    } else {
      std::string joined(value);
      // An empty value means that the text starts on the next line. The bound at end keeps a
      // dangling plus from reading into a child component.
      bool more = value.empty() || EndsWithPlus(value);
      while (more && i + 1 < end) {
        const std::string_view next = Trim(model.Line(++i));
        if (!joined.empty()) joined += ' ';
        joined += next;
        more = EndsWithPlus(next);
      }
      property.value = std::move(joined);
    }
    properties_.push_back(std::move(property));
  }
}

// When a path is given twice, the first one wins.
const FormProperty* ComponentProperties::Find(std::string_view path) const {
  for (const FormProperty& property : properties_)
    if (EqualNoCase(property.path, path)) return &property;
  return nullptr;
}

std::optional<long long> ComponentProperties::Integer(std::string_view path) const {
  const FormProperty* property = Find(path);
  if (!property) return std::nullopt;
  return ParseFormInteger(property->value);
}

int ComponentProperties::IntegerOr(std::string_view path, int fallback) const {
  const auto number = Integer(path);
  // A number out of range yields the fallback and is not clamped: 2000000 with a fallback of 0
  // gives 0. This also makes the narrowing to int below lossless.
  if (!number || *number < -1000000 || *number > 1000000) return fallback;
  return static_cast<int>(*number);
}

std::string_view ComponentProperties::Identifier(std::string_view path) const {
  const FormProperty* property = Find(path);
  if (!property) return {};
  return property->value;
}

bool ComponentProperties::Boolean(std::string_view path, bool fallback) const {
  // A missing property gives an empty view, which matches neither word and so ends at the
  // fallback.
  const std::string_view value = Identifier(path);
  if (EqualNoCase(value, "True")) return true;
  if (EqualNoCase(value, "False")) return false;
  return fallback;
}

std::optional<std::string> ComponentProperties::Text(std::string_view path) const {
  const FormProperty* property = Find(path);
  if (!property) return std::nullopt;
  return DecodeFormString(property->value);
}

// An empty set differs from a missing one: [] gives an empty vector, so the layout clears the
// default anchors for it, while nullopt leaves them in place.
std::optional<std::vector<std::string>> ComponentProperties::Set(std::string_view path) const {
  const FormProperty* property = Find(path);
  if (!property) return std::nullopt;
  std::string_view value = Trim(property->value);
  if (value.starts_with('[')) value.remove_prefix(1);
  if (value.ends_with(']')) value.remove_suffix(1);
  std::vector<std::string> members;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view member = Trim(value.substr(0, comma));
    if (!member.empty()) members.emplace_back(member);
    // The last member has no comma after it; without this break, npos + 1 would wrap to 0 and the
    // loop would never end.
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return members;
}

// A missing property and an empty list both give an empty vector; callers that must tell them
// apart need Has.
std::vector<std::string> ComponentProperties::Strings(std::string_view path) const {
  std::vector<std::string> strings;
  if (const FormProperty* property = Find(path))
    for (const std::string& item : property->list) strings.push_back(DecodeFormString(item));
  return strings;
}

}  // namespace quarlin
