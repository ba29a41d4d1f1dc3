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
// characters joined by " + " on its one line (of a double-byte page, at most 255 bytes, cut
// between characters).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/form_sink.h"

namespace quarlin {

struct CodePage;

// How deep objects and lists may nest in a form file; deeper nesting fails the conversion.
inline constexpr int kMaxFormNesting = 256;

// Object and class names are cut to this many characters in header lines.
inline constexpr std::size_t kMaxNameLength = 63;

// The writer of the form text. It writes straight into the storage of the string it was given,
// which it grows ahead of the text in steps; the string holds the text exactly (its size that of
// the text) once the outermost object has ended and after Finish(), and in between has room
// behind the text. Whoever changes the string in between calls Finish() first and writes no more.
// The events that most lines are made of are written here in the header, so that a reader that
// knows its sink to be this writer (both readers do) calls them without a virtual call.
class FormTextWriter final : public FormSink {
 public:
  // Appends to `out`.
  explicit FormTextWriter(std::string& out);
  FormTextWriter(const FormTextWriter&) = delete;
  FormTextWriter& operator=(const FormTextWriter&) = delete;

  // Hands the text on in pieces of whole lines: once the text holds `bytes` or more at the end
  // of a line, `spill` gets it and the text is emptied, so that a long text never stands in
  // memory whole.
  void SpillEvery(std::size_t bytes, std::function<void(std::string_view)> spill);

  // The code page of the 8-bit strings: a string of a double-byte page that is cut into pieces
  // is cut between its characters. Other pages cut anywhere.
  void SetCodePage(const CodePage* page);
  // Whether a string beyond ASCII was cut into pieces with no double-byte page set, perhaps
  // inside a character of one.
  bool CutBeyondAscii() const { return cutBeyondAscii_; }

  // Writes on inside `level` objects, as the writer of the text before would (the part of a
  // text form read apart that begins with a child of the form: level 1).
  void StartAtLevel(int level) { level_ = lineLevel_ = level; }

  // Makes the string hold the text written so far, exactly; writing may go on after it.
  void Finish() {
    out_.resize(Written());
    limit_ = at_ = out_.data() + out_.size();
  }

  void BeginObject(std::string_view className, std::string_view objectName, ObjectKind kind) override {
    if (className.size() > kMaxNameLength) className = CutName(className);
    if (objectName.size() > kMaxNameLength) objectName = CutName(objectName);
    char* p = Room(Indentation(level_) + 10 + objectName.size() + 2 + className.size() + 2);
    p = PutIndent(p, level_);
    switch (kind) {
      case ObjectKind::Plain: p = Put(p, "object "); break;
      case ObjectKind::Inherited: p = Put(p, "inherited "); break;
      case ObjectKind::Inline: p = Put(p, "inline "); break;
    }
    if (!objectName.empty()) {
      p = Put(p, objectName);
      p = Put(p, ": ");
    }
    p = Put(p, className);
    at_ = Put(p, "\r\n");
    ++level_;
    LineEnded();
  }

  void EndObject() override {
    --level_;
    char* p = Room(Indentation(level_) + 5);
    p = PutIndent(p, level_);
    at_ = Put(p, "end\r\n");
    if (level_ == 0) Finish();
    LineEnded();
  }

  void BeginProperty(std::string_view path) override {
    lineLevel_ = level_;
    char* p = Room(Indentation(level_) + path.size() + 3);
    p = PutIndent(p, level_);
    p = Put(p, path);
    at_ = Put(p, " = ");
  }

  void EndProperty() override {
    at_ = Put(Room(2), "\r\n");
    LineEnded();
  }

  void IntegerValue(std::int64_t value) override {
    char* p = BeginValue(21);
    if (value < 0) {
      *p++ = '-';
      at_ = PutUnsigned(p, ~static_cast<std::uint64_t>(value) + 1);
    } else {
      at_ = PutUnsigned(p, static_cast<std::uint64_t>(value));
    }
  }

  void ExtendedValue(const unsigned char (&bytes)[10]) override;
  void SingleValue(std::uint32_t bits) override;
  void DoubleValue(std::uint64_t bits) override;
  void DateValue(std::uint64_t bits) override;
  void CurrencyValue(std::int64_t tenThousandths) override;

  void StringValue(std::string_view characters) override {
    // Most strings are one run of printable characters: the run between apostrophes, copied and
    // then looked at where it stands.
    const std::size_t n = characters.size();
    char* p = BeginValue(n <= kMaxStringPiece ? n + 2 : 0);
    if (n != 0 && n <= kMaxStringPiece) {
      *p = '\'';
      Put(p + 1, characters);
      if (AllInRun(p + 1, n)) {
        p[n + 1] = '\'';
        at_ = p + n + 2;
        return;
      }
    }
    WriteStringText(characters);
  }

  void WideStringValue(std::string_view utf16le) override;
  void Utf8StringValue(std::string_view utf8) override;

  void IdentifierValue(std::string_view identifier) override { at_ = Put(BeginValue(identifier.size()), identifier); }
  void BooleanValue(bool value) override { at_ = value ? Put(BeginValue(4), "True") : Put(BeginValue(5), "False"); }
  void NilValue() override { at_ = Put(BeginValue(3), "nil"); }
  void NullValue() override { at_ = Put(BeginValue(4), "Null"); }
  void BinaryValue(std::string_view bytes) override;

  void BeginSet() override {
    *BeginValue(1) = '[';
    ++at_;
    firstMember_ = true;
  }
  void SetMember(std::string_view name) override {
    char* p = Room(name.size() + 2);
    if (!firstMember_) p = Put(p, ", ");
    firstMember_ = false;
    at_ = Put(p, name);
  }
  void EndSet() override { *Room(1) = ']', ++at_; }

  void BeginList() override {
    *BeginValue(1) = '(';
    ++at_;
    lists_.push_back({lineLevel_ + 1});
  }
  void EndList() override {
    lists_.pop_back();
    *Room(1) = ')', ++at_;
  }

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

  // A string's text is cut into pieces of this many characters at most.
  static constexpr std::size_t kMaxStringPiece = 255;
  // Bytes past the room asked for that may be written over (and are then written again), so
  // that short runs are stored in whole words.
  static constexpr std::size_t kSlack = 32;

  std::size_t Written() const { return static_cast<std::size_t>(at_ - out_.data()); }

  // Where the next `bytes` bytes go, with kSlack more behind them.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(limit_ - at_) <= bytes) [[unlikely]]
      Grow(bytes);
    return at_;
  }
  void Grow(std::size_t bytes);

  static std::size_t Indentation(int level) { return static_cast<std::size_t>(level) * 2; }
  // The blanks of a level, written sixteen at a time into the room.
  static char* PutIndent(char* p, int level) {
    const std::size_t count = Indentation(level);
    for (std::size_t i = 0; i < count; i += 16) std::memcpy(p + i, "                ", 16);
    return p + count;
  }
  template <std::size_t N>
  static char* Put(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
  }
  // A short copy in two overlapping words, where most names and values fit.
  static char* Put(char* p, std::string_view text) {
    const std::size_t n = text.size();
    const char* s = text.data();
    if (n >= 8 && n <= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + n - 8, 8);
      std::memcpy(p, &a, 8);
      std::memcpy(p + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + n - 4, 4);
      std::memcpy(p, &a, 4);
      std::memcpy(p + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
      p[0] = s[0];
      p[n / 2] = s[n / 2];
      p[n - 1] = s[n - 1];
    } else if (n > 16) {
      std::memcpy(p, s, n);
    }
    return p + n;
  }
  static char* PutUnsigned(char* p, std::uint64_t value) {
    if (value < 10) {
      *p = static_cast<char>('0' + value);
      return p + 1;
    }
    if (value < 100) {
      p[0] = static_cast<char>('0' + value / 10);
      p[1] = static_cast<char>('0' + value % 10);
      return p + 2;
    }
    if (value < 1000) {
      p[0] = static_cast<char>('0' + value / 100);
      p[1] = static_cast<char>('0' + value / 10 % 10);
      p[2] = static_cast<char>('0' + value % 10);
      return p + 3;
    }
    return PutLongUnsigned(p, value);
  }
  static char* PutLongUnsigned(char* p, std::uint64_t value);
  // Whether every one of `count` bytes from `p` stands inside a run between apostrophes.
  static bool AllInRun(const char* p, std::size_t count);
  static std::string_view CutName(std::string_view name);

  // Starts a value of at most `bytes` bytes, where a list item goes on a line of its own; the room
  // for it.
  char* BeginValue(std::size_t bytes) {
    if (lists_.empty()) return Room(bytes);
    lineLevel_ = lists_.back().itemLevel;
    char* p = Room(2 + Indentation(lineLevel_) + bytes);
    p = Put(p, "\r\n");
    return at_ = PutIndent(p, lineLevel_);
  }
  // The string text of what is not one run, after its value has begun.
  void WriteStringText(std::string_view characters);
  // Writes text made by one of the appenders of std::string.
  template <typename Append>
  void AppendWith(Append append);
  // At the end of a line.
  void LineEnded() {
    if (Written() >= spillAt_) Spill();
  }
  void Spill();

  std::string& out_;
  char* at_ = nullptr;     // where the next byte goes, in out_'s storage
  // The end of the room in out_'s storage, kSlack before the end of its size; never before at_.
  char* limit_ = nullptr;
  int level_ = 0;          // of the next header or property line
  int lineLevel_ = 0;      // of the line being written
  std::vector<OpenList> lists_;
  std::vector<OpenCollection> collections_;
  bool firstMember_ = false;
  const CodePage* page_ = nullptr;  // a double-byte page, else nullptr
  bool cutBeyondAscii_ = false;
  std::string utf16_;    // UTF-8 strings decoded to UTF-16
  std::string scratch_;  // text made by the appenders of std::string
  std::size_t spillAt_ = static_cast<std::size_t>(-1);
  std::function<void(std::string_view)> spill_;
};

// The string text of 8-bit characters (cut between the characters of `page`, where it is a
// double-byte one) and of UTF-16 code units (little-endian byte pairs).
void AppendStringText(std::string& out, std::string_view characters, const CodePage* page = nullptr);
void AppendWideStringText(std::string& out, std::string_view utf16le);

// Appends the UTF-16 code units (little-endian) of UTF-8 text; each byte that does not belong
// to a well-formed sequence gives U+FFFD.
void Utf8ToUtf16le(std::string_view utf8, std::string& utf16le);

}  // namespace quarlin
