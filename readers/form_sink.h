// What a form file holds, as a sequence of events: the readers of binary and text form files
// tell a sink what they find, and the sink writes it out (as form text, or, in the tests, as a
// binary form file again).
//
// The order is the form file's own: BeginObject, for each property BeginProperty, one value and
// EndProperty, then the children, each complete, then EndObject. A value is one of the *Value
// calls, a set (BeginSet, SetMember..., EndSet), a list (BeginList, values, EndList) or a
// collection (BeginCollection, items, EndCollection), where each item is BeginItem, the item's
// properties as an object's are, and EndItem. A collection is always a property's value, never
// an item of a list; collections nest inside items. Values carry their binary kind, so that
// nothing of what the form file says is lost on the way.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarlin {

// Where an object of a form comes from, as its header word says.
enum class ObjectKind : unsigned char {
  Plain,      // "object": the form itself makes it
  Inherited,  // "inherited": made by the ancestor form; this form holds what it changes
  Inline,     // "inline": a frame, whose own components its frame's form file holds
};

class FormSink {
 public:
  virtual ~FormSink() = default;

  // An object record; `objectName` may be empty. Names are identifiers, possibly dotted.
  virtual void BeginObject(std::string_view className, std::string_view objectName, ObjectKind kind) = 0;
  virtual void EndObject() = 0;

  virtual void BeginProperty(std::string_view path) = 0;
  virtual void EndProperty() = 0;

  virtual void IntegerValue(std::int64_t value) = 0;
  // 80-bit extended precision, little-endian, finite.
  virtual void ExtendedValue(const unsigned char (&bytes)[10]) = 0;
  virtual void SingleValue(std::uint32_t bits) = 0;
  virtual void DoubleValue(std::uint64_t bits) = 0;
  virtual void DateValue(std::uint64_t bits) = 0;  // a double: days since 30 December 1899
  virtual void CurrencyValue(std::int64_t tenThousandths) = 0;
  // 8-bit characters, in whatever code page the form was made under.
  virtual void StringValue(std::string_view characters) = 0;
  // UTF-16 code units, little-endian, two bytes each.
  virtual void WideStringValue(std::string_view utf16le) = 0;
  virtual void Utf8StringValue(std::string_view utf8) = 0;
  virtual void IdentifierValue(std::string_view identifier) = 0;
  virtual void BooleanValue(bool value) = 0;
  virtual void NilValue() = 0;
  // A Variant set to Null (value kind 0 where a property's value stands); never a list's item.
  virtual void NullValue() = 0;
  virtual void BinaryValue(std::string_view bytes) = 0;

  virtual void BeginSet() = 0;
  virtual void SetMember(std::string_view name) = 0;
  virtual void EndSet() = 0;

  virtual void BeginList() = 0;
  virtual void EndList() = 0;

  virtual void BeginCollection() = 0;
  virtual void BeginItem() = 0;
  virtual void EndItem() = 0;
  virtual void EndCollection() = 0;
};

}  // namespace quarlin
