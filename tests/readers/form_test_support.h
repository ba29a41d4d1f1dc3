// Helpers of the form file tests: building forms value by value, and reading form text back as
// lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "binary_form_writer.h"
#include "readers/form_file.h"

namespace quarlin::testing {

using Lines = std::vector<std::string>;

// The lines of form text, which must end every line, the last included, with CR LF and hold no
// other CR or LF.
inline Lines CrLfLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the text does not end with CR LF: ..." << text.substr(start, 80);
      break;
    }
    const std::string line = text.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << "a lone CR or LF in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// FormFileToText on a string; the lines it wrote.
inline Lines ConvertedLines(const std::string& formFile) {
  std::istringstream in(formFile);
  std::ostringstream out;
  FormFileToText(in, out);
  return CrLfLines(out.str());
}

// A form written event by event into a binary form file.
class FormBuilder {
 public:
  using Value = std::function<void(FormSink&)>;

  FormBuilder& Object(std::string_view className, std::string_view objectName, ObjectKind kind = ObjectKind::Plain) {
    writer.BeginObject(className, objectName, kind);
    return *this;
  }
  FormBuilder& End() {
    writer.EndObject();
    return *this;
  }
  FormBuilder& Property(std::string_view path, const Value& value) {
    writer.BeginProperty(path);
    value(writer);
    writer.EndProperty();
    return *this;
  }
  FormBuilder& Int(std::string_view path, std::int64_t value) {
    return Property(path, [=](FormSink& s) { s.IntegerValue(value); });
  }
  FormBuilder& Str(std::string_view path, std::string value) {
    return Property(path, [=](FormSink& s) { s.StringValue(value); });
  }
  FormBuilder& Ident(std::string_view path, std::string value) {
    return Property(path, [=](FormSink& s) { s.IdentifierValue(value); });
  }
  FormBuilder& Bool(std::string_view path, bool value) {
    return Property(path, [=](FormSink& s) { s.BooleanValue(value); });
  }
  FormBuilder& Set(std::string_view path, std::vector<std::string> members) {
    return Property(path, [=](FormSink& s) {
      s.BeginSet();
      for (const auto& member : members) s.SetMember(member);
      s.EndSet();
    });
  }

  std::string FormFile(std::string_view resourceName = "TFORM1") const { return writer.FormFile(resourceName); }
  const std::string& Stream() const { return writer.Stream(); }

  BinaryFormWriter writer;
};

// Value makers for FormBuilder::Property.
inline FormBuilder::Value StringList(std::vector<std::string> items) {
  return [=](FormSink& s) {
    s.BeginList();
    for (const auto& item : items) s.StringValue(item);
    s.EndList();
  };
}
inline FormBuilder::Value Binary(std::string bytes) {
  return [=](FormSink& s) { s.BinaryValue(bytes); };
}
inline FormBuilder::Value Integer(std::int64_t value) {
  return [=](FormSink& s) { s.IntegerValue(value); };
}
inline FormBuilder::Value String(std::string characters) {
  return [=](FormSink& s) { s.StringValue(characters); };
}
// A collection, each item its properties: paths and values.
using Item = std::vector<std::pair<std::string, FormBuilder::Value>>;
inline FormBuilder::Value Collection(std::vector<Item> items) {
  return [=](FormSink& s) {
    s.BeginCollection();
    for (const Item& item : items) {
      s.BeginItem();
      for (const auto& [path, value] : item) {
        s.BeginProperty(path);
        value(s);
        s.EndProperty();
      }
      s.EndItem();
    }
    s.EndCollection();
  };
}

}  // namespace quarlin::testing
