// The form text: the lines the generator reads, written from the events of a form file reader.
//
// Every line ends with CR LF. Two blanks of indentation per level; an object's header and end
// lines at its level, its property lines one deeper, list items and binary lines one deeper than
// the line that opens them. A header begins with its word ("object", "inherited" or "inline"),
// then "Name: TClass", or the class alone for a nameless object. Values are written as Pascal
// would read them:
//   integers in decimal; floating point rounded to 15 significant digits with "." for the
//   separator; strings as runs of printable characters between apostrophes and "#" codes for the
//   others (the apostrophe included); identifiers as they are; False, True, nil, Null; sets as
//   "[a, b]"; lists as "(" items ")"; binary data as upper-case hex digits between "{" and "}",
//   64 digits a line from 32 bytes on.
// A collection's property line ends with "<"; each item is an "item" line one level deeper, its
// properties one deeper still, and an "end" line at the item's level; ">" follows the last
// item's "end" directly ("end>"), and a collection without items is "<>" on its property line:
//     Panels = <
//       item
//         Width = 50
//       end
//       item
//         Text = 'Ready'
//       end>
// Characters above 127 of 8-bit strings stay inside the runs as they are; those of wide and
// UTF-8 strings become "#" and their UTF-16 code, so that such text stays ASCII. A string longer
// than 255 characters, more than a Pascal literal may hold, is written as pieces of at most 255
// characters joined by " + " on its one line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/form_sink.h"

namespace quarlin {

// How deep objects and lists may nest in a form file; deeper nesting fails the conversion.
inline constexpr int kMaxFormNesting = 256;

// Object and class names are cut to this many characters in header lines.
inline constexpr std::size_t kMaxNameLength = 63;

class FormTextWriter final : public FormSink {
 public:
  // Appends to `out`.
  explicit FormTextWriter(std::string& out);

  // Hands the text on in pieces of whole lines: once `out` holds `bytes` or more at the end of a
  // line, `spill` gets it and `out` is emptied, so that a long text never stands in memory whole.
  void SpillEvery(std::size_t bytes, std::function<void(std::string_view)> spill);

  void BeginObject(std::string_view className, std::string_view objectName, ObjectKind kind) override;
  void EndObject() override;
  void BeginProperty(std::string_view path) override;
  void EndProperty() override;

  void IntegerValue(std::int64_t value) override;
  void ExtendedValue(const unsigned char (&bytes)[10]) override;
  void SingleValue(std::uint32_t bits) override;
  void DoubleValue(std::uint64_t bits) override;
  void DateValue(std::uint64_t bits) override;
  void CurrencyValue(std::int64_t tenThousandths) override;
  void StringValue(std::string_view characters) override;
  void WideStringValue(std::string_view utf16le) override;
  void Utf8StringValue(std::string_view utf8) override;
  void IdentifierValue(std::string_view identifier) override;
  void BooleanValue(bool value) override;
  void NilValue() override;
  void NullValue() override;
  void BinaryValue(std::string_view bytes) override;

  void BeginSet() override;
  void SetMember(std::string_view name) override;
  void EndSet() override;

  void BeginList() override;
  void EndList() override;

  // A collection inside a list has no place in the form text: std::invalid_argument.
  void BeginCollection() override;
  void BeginItem() override;
  void EndItem() override;
  void EndCollection() override;

 private:
  struct OpenList {
    int itemLevel;
  };
  struct OpenCollection {
    int itemLevel;   // of its "item" and "end" lines
    int outerLevel;  // of the property lines after it
  };
  // Starts a value: a list item goes on a line of its own.
  void BeginValue();
  void Indent(int level);
  // At the end of a line.
  void LineEnded() {
    if (out_.size() >= spillAt_) Spill();
  }
  void Spill();

  std::string& out_;
  int level_ = 0;      // of the next header or property line
  int lineLevel_ = 0;  // of the line being written
  std::vector<OpenList> lists_;
  std::vector<OpenCollection> collections_;
  bool firstMember_ = false;
  std::string scratch_;  // UTF-8 strings decoded to UTF-16
  std::size_t spillAt_ = static_cast<std::size_t>(-1);
  std::function<void(std::string_view)> spill_;
};

// The string text of 8-bit characters and of UTF-16 code units (little-endian byte pairs).
void AppendStringText(std::string& out, std::string_view characters);
void AppendWideStringText(std::string& out, std::string_view utf16le);

// Appends the UTF-16 code units (little-endian) of UTF-8 text; each byte that does not belong
// to a well-formed sequence gives U+FFFD.
void Utf8ToUtf16le(std::string_view utf8, std::string& utf16le);

void AppendInteger(std::string& out, std::int64_t value);

}  // namespace quarlin
