// A binary form file writer for the tests: the events of a form (form_sink.h) written as a
// component stream, with each value in its own kind and each integer in the smallest kind that
// holds it. Written from the format's rules alone, apart from the reader it checks.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "readers/form_sink.h"

namespace quarlin::testing {

// Little-endian pieces of a component stream, for writing damaged files by hand.
inline std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i, value >>= 8) out += static_cast<char>(value & 0xFF);
  return out;
}
inline std::string Short(std::string_view text) {
  if (text.size() > 255) throw std::length_error("a short string holds at most 255 characters");
  return static_cast<char>(text.size()) + std::string(text);
}
// The resource header of a form file for the resource `name`, before a stream of `size` bytes.
inline std::string ResourceHeader(std::string_view name, std::size_t size) {
  return std::string("\xFF\x0A\x00", 3) + std::string(name) + '\0' + Le(0x1030, 2) + Le(size, 4);
}
inline std::string WithHeader(const std::string& stream, std::string_view name = "TFORM1") {
  return ResourceHeader(name, stream.size()) + stream;
}

class BinaryFormWriter final : public FormSink {
 public:
  // The component stream so far: "TPF0" and the records.
  const std::string& Stream() const { return out_; }
  // The whole form file: resource header and stream.
  std::string FormFile(std::string_view resourceName = "TFORM1") const { return WithHeader(out_, resourceName); }

  void BeginObject(std::string_view className, std::string_view objectName, ObjectKind kind) override {
    if (!objects_.empty() && !objects_.back()) {
      out_ += '\0';  // the parent's properties end before its first child
      objects_.back() = true;
    }
    // A length byte from 0xF0 on would be read as the filer flags that may stand before it.
    if (className.size() >= 0xF0) throw std::length_error("a class name of 240 characters or more");
    // The filer flags: 1 inherited, 4 inline.
    if (kind == ObjectKind::Inherited) out_ += '\xF1';
    if (kind == ObjectKind::Inline) out_ += '\xF4';
    out_ += Short(className) + Short(objectName);
    objects_.push_back(false);
  }
  void EndObject() override {
    if (!objects_.back()) out_ += '\0';
    out_ += '\0';
    objects_.pop_back();
  }
  void BeginProperty(std::string_view path) override { out_ += Short(path); }
  void EndProperty() override {}

  void IntegerValue(std::int64_t value) override {
    if (value >= INT8_MIN && value <= INT8_MAX) {
      out_ += '\x02' + Le(static_cast<std::uint64_t>(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
      out_ += '\x03' + Le(static_cast<std::uint64_t>(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
      out_ += '\x04' + Le(static_cast<std::uint64_t>(value), 4);
    } else {
      out_ += '\x13' + Le(static_cast<std::uint64_t>(value), 8);
    }
  }
  void ExtendedValue(const unsigned char (&bytes)[10]) override {
    out_ += '\x05';
    out_.append(reinterpret_cast<const char*>(bytes), 10);
  }
  void SingleValue(std::uint32_t bits) override { out_ += '\x0F' + Le(bits, 4); }
  void DoubleValue(std::uint64_t bits) override { out_ += '\x15' + Le(bits, 8); }
  void DateValue(std::uint64_t bits) override { out_ += '\x11' + Le(bits, 8); }
  void CurrencyValue(std::int64_t value) override { out_ += '\x10' + Le(static_cast<std::uint64_t>(value), 8); }
  void StringValue(std::string_view characters) override {
    if (characters.size() <= 255) {
      out_ += '\x06' + Short(characters);
    } else {
      out_ += '\x0C' + Le(characters.size(), 4) + std::string(characters);
    }
  }
  void WideStringValue(std::string_view utf16le) override {
    out_ += '\x12' + Le(utf16le.size() / 2, 4) + std::string(utf16le);
  }
  void Utf8StringValue(std::string_view utf8) override { out_ += '\x14' + Le(utf8.size(), 4) + std::string(utf8); }
  void IdentifierValue(std::string_view identifier) override { out_ += '\x07' + Short(identifier); }
  void BooleanValue(bool value) override { out_ += value ? '\x09' : '\x08'; }
  void NilValue() override { out_ += '\x0D'; }
  void NullValue() override { out_ += '\0'; }
  void BinaryValue(std::string_view bytes) override { out_ += '\x0A' + Le(bytes.size(), 4) + std::string(bytes); }
  void BeginSet() override { out_ += '\x0B'; }
  void SetMember(std::string_view name) override { out_ += Short(name); }
  void EndSet() override { out_ += '\0'; }
  void BeginList() override { out_ += '\x01'; }
  void EndList() override { out_ += '\0'; }
  // Kind 14, then each item as kind 1 and its property records ended by a 0 byte; a 0 byte ends
  // the items.
  void BeginCollection() override { out_ += '\x0E'; }
  void BeginItem() override { out_ += '\x01'; }
  void EndItem() override { out_ += '\0'; }
  void EndCollection() override { out_ += '\0'; }

 private:
  std::string out_ = "TPF0";
  std::vector<bool> objects_;  // per open object: its children have begun
};

}  // namespace quarlin::testing
