#include "readers/form_file.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "readers/code_pages.h"
#include "readers/float_conversion.h"
#include "readers/form_sink.h"
#include "readers/form_text_writer.h"
#include "readers/identifiers.h"
#include "readers/page_reading.h"

namespace quarlin {

namespace {

// The kinds of value in a component stream. Kind 0 ends lists and collections; where a
// property's value stands, it is a Variant's Null.
enum ValueKind : unsigned char {
  kEndOfList = 0,
  kNull = 0,
  kList = 1,
  kInt8 = 2,
  kInt16 = 3,
  kInt32 = 4,
  kExtended = 5,
  kString = 6,
  kIdentifier = 7,
  kFalse = 8,
  kTrue = 9,
  kBinary = 10,
  kSet = 11,
  kLongString = 12,
  kNil = 13,
  kCollection = 14,
  kSingle = 15,
  kCurrency = 16,
  kDate = 17,
  kWideString = 18,
  kInt64 = 19,
  kUtf8String = 20,
  kDouble = 21,
};

// The byte before a class name that carries filer flags: its high half is all ones.
constexpr unsigned char kFilerFlagsMark = 0xF0;
constexpr unsigned kInheritedFlag = 1;
constexpr unsigned kChildPositionFlag = 2;
constexpr unsigned kInlineFlag = 4;

[[noreturn]] void Fail(std::size_t offset, const std::string& what) {
  throw EFormFileError("offset " + std::to_string(offset) + ": " + what);
}

std::string Hex(unsigned byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte & 0xFF);
  return text;
}

// Reads one component stream and tells the sink what it holds. Objects, lists, collections and
// their items nest through a stack of its own, not through recursion, so that a deeply nested file
// cannot overflow the machine's stack; it fails past kMaxFormNesting levels instead.
//
// A collection (kind 14) is a run of items ended by a 0 byte. Each item may begin with its order,
// an integer value (kinds 2 to 4), which is not part of the form text; then comes kind 1, the
// item's properties as property records, and a 0 byte.
template <typename Sink>
class ComponentStreamReader {
 public:
  ComponentStreamReader(std::string_view bytes, Sink& sink)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()), sink_(sink) {}

  // The stream starting at `offset`; bytes after the form's record are not read.
  void Read(std::size_t offset) {
    pos_ = offset;
    Need(4, "the signature \"TPF0\"");
    if (std::memcmp(data_ + pos_, "TPF0", 4) != 0)
      Fail(pos_, "no component stream here: the signature \"TPF0\" is missing");
    pos_ += 4;
    frames_.reserve(32);
    BeginObject();
    while (!frames_.empty()) Step();
  }

 private:
  enum class Frame : unsigned char { Properties, Children, List, Collection, Item };

  void Step() {
    switch (frames_.back()) {
      case Frame::Properties:
        if (Peek("a property name or the end of the properties") == 0) {
          ++pos_;
          frames_.back() = Frame::Children;
          return;
        }
        property_ = Name("a property name", false);
        sink_.BeginProperty(property_);
        if (Value()) EndProperty();
        return;
      case Frame::Children:
        if (Peek("a child object or the end of the children") == 0) {
          ++pos_;
          frames_.pop_back();
          sink_.EndObject();
          return;
        }
        BeginObject();
        return;
      case Frame::List:
        if (Peek("a list item or the end of the list") == kEndOfList) {
          ++pos_;
          frames_.pop_back();
          sink_.EndList();
          if (frames_.back() != Frame::List) EndProperty();
          return;
        }
        Value();
        return;
      case Frame::Collection:
        CollectionStep();
        return;
      case Frame::Item:
        if (Peek("a property name or the end of the item") == 0) {
          ++pos_;
          frames_.pop_back();
          sink_.EndItem();
          return;
        }
        property_ = Name("a property name", false);
        sink_.BeginProperty(property_);
        if (Value()) EndProperty();
        return;
    }
  }

  // An item of the innermost open collection, or the collection's end.
  void CollectionStep() {
    const std::size_t at = pos_;
    property_ = collections_.back();
    switch (Byte("an item of a collection or the end of the collection")) {
      case kEndOfList:
        frames_.pop_back();
        collections_.pop_back();
        sink_.EndCollection();
        EndProperty();
        return;
      case kInt8: Skip(1, "the order of a collection item"); break;
      case kInt16: Skip(2, "the order of a collection item"); break;
      case kInt32: Skip(4, "the order of a collection item"); break;
      case kList: --pos_; break;
      default:
        Fail(at, "expected an item or the end of the collection of property " + std::string(property_));
    }
    const std::size_t listAt = pos_;
    if (Byte("a collection item") != kList)
      Fail(listAt, "expected the properties of an item (value kind 1) in the collection of property " +
                       std::string(property_));
    Push(Frame::Item, at);
    property_ = {};
    sink_.BeginItem();
  }

  void EndProperty() {
    sink_.EndProperty();
    property_ = {};
  }

  void Push(Frame frame, std::size_t at) {
    if (frames_.size() >= static_cast<std::size_t>(kMaxFormNesting))
      Fail(at, "objects, lists and collections nest deeper than " + std::to_string(kMaxFormNesting) + " levels");
    frames_.push_back(frame);
  }

  void BeginObject() {
    const std::size_t at = pos_;
    const unsigned char first = Byte("an object's class name");
    ObjectKind kind = ObjectKind::Plain;
    if ((first & 0xF0) == kFilerFlagsMark) {
      // Filer flags: inherited, inline, child position. The position (among the children the
      // ancestor made) has no place in the form text and is skipped. An object both inherited and
      // inline is a frame that the ancestor form already held: "inherited", as the IDEs' text
      // forms say of the frames inside an inline frame.
      if ((first & kInheritedFlag) != 0) {
        kind = ObjectKind::Inherited;
      } else if ((first & kInlineFlag) != 0) {
        kind = ObjectKind::Inline;
      }
      if ((first & kChildPositionFlag) != 0) {
        const std::size_t valueAt = pos_;
        switch (Byte("the child position")) {
          case kInt8: Skip(1, "the child position"); break;
          case kInt16: Skip(2, "the child position"); break;
          case kInt32: Skip(4, "the child position"); break;
          default: Fail(valueAt, "the child position of an object is not an integer");
        }
      }
    } else {
      --pos_;
    }
    const std::string_view className = Name("an object's class name", false);
    const std::string_view objectName = Name("an object's name", true);
    Push(Frame::Properties, at);
    sink_.BeginObject(className, objectName, kind);
  }

  // Reads one value; false when it opened a list or a collection, whose items follow. A list's
  // items are read here only once a 0 byte, which ends the list, is known not to stand next.
  bool Value() {
    const std::size_t at = pos_;
    const unsigned char kind = Byte("a value");
    switch (kind) {
      case kNull:
        sink_.NullValue();
        return true;
      case kList:
        Push(Frame::List, at);
        sink_.BeginList();
        return false;
      case kInt8:
        sink_.IntegerValue(static_cast<std::int8_t>(Byte("an integer")));
        return true;
      case kInt16:
        sink_.IntegerValue(static_cast<std::int16_t>(Unsigned(2, "an integer")));
        return true;
      case kInt32:
        sink_.IntegerValue(static_cast<std::int32_t>(Unsigned(4, "an integer")));
        return true;
      case kInt64:
        sink_.IntegerValue(static_cast<std::int64_t>(Unsigned(8, "an integer")));
        return true;
      case kExtended: {
        Need(10, "a floating-point value");
        unsigned char bytes[10];
        std::memcpy(bytes, data_ + pos_, 10);
        pos_ += 10;
        BinaryFloat value;
        if (!DecodeExtended(bytes, value)) NotFinite(at);
        sink_.ExtendedValue(bytes);
        return true;
      }
      case kSingle: {
        const auto bits = static_cast<std::uint32_t>(Unsigned(4, "a floating-point value"));
        BinaryFloat value;
        if (!DecodeSingle(bits, value)) NotFinite(at);
        sink_.SingleValue(bits);
        return true;
      }
      case kDouble:
      case kDate: {
        const std::uint64_t bits = Unsigned(8, "a floating-point value");
        BinaryFloat value;
        if (!DecodeDouble(bits, value)) NotFinite(at);
        if (kind == kDate) {
          sink_.DateValue(bits);
        } else {
          sink_.DoubleValue(bits);
        }
        return true;
      }
      case kCurrency:
        sink_.CurrencyValue(static_cast<std::int64_t>(Unsigned(8, "a currency value")));
        return true;
      case kString:
        sink_.StringValue(ShortString("a string"));
        return true;
      case kLongString:
        sink_.StringValue(Counted(1, "a long string"));
        return true;
      case kWideString:
        sink_.WideStringValue(Counted(2, "a wide string"));
        return true;
      case kUtf8String:
        sink_.Utf8StringValue(Counted(1, "a UTF-8 string"));
        return true;
      case kIdentifier:
        sink_.IdentifierValue(Identifier());
        return true;
      case kFalse:
        sink_.BooleanValue(false);
        return true;
      case kTrue:
        sink_.BooleanValue(true);
        return true;
      case kNil:
        sink_.NilValue();
        return true;
      case kBinary:
        sink_.BinaryValue(Counted(1, "binary data"));
        return true;
      case kSet:
        sink_.BeginSet();
        for (;;) {
          const std::string_view member = Name("a set member", true);
          if (member.empty()) break;
          sink_.SetMember(member);
        }
        sink_.EndSet();
        return true;
      case kCollection:
        // Collections are the values of properties; the form text has no shape for one in a list.
        if (frames_.back() == Frame::List)
          Fail(at, "value kind 14 (a collection) stands inside the list of property " + std::string(property_) +
                       ", where only a property's value may be a collection");
        Push(Frame::Collection, at);
        collections_.push_back(property_);
        sink_.BeginCollection();
        return false;
      default:
        Fail(at, "unknown value kind " + std::to_string(kind) + " of property " + std::string(property_));
    }
  }

  [[noreturn]] void NotFinite(std::size_t at) {
    Fail(at, "the floating-point value of property " + std::string(property_) +
                 " is not a number or infinite, which no Pascal literal can express");
  }

  std::string Inside(const char* what) const {
    std::string text = what;
    if (!property_.empty()) text += " of property " + std::string(property_);
    return text;
  }

  void Need(std::size_t count, const char* what) {
    if (count > size_ - pos_) [[unlikely]]
      EndsEarly(count, what);
  }

  [[noreturn, gnu::noinline, gnu::cold]] void EndsEarly(std::size_t count, const char* what) {
    Fail(pos_, "the data ends early, inside " + Inside(what) + " (" + std::to_string(count) + " bytes needed, " +
                   std::to_string(size_ - pos_) + " left)");
  }

  void Skip(std::size_t count, const char* what) {
    Need(count, what);
    pos_ += count;
  }

  unsigned char Peek(const char* what) {
    Need(1, what);
    return data_[pos_];
  }

  unsigned char Byte(const char* what) {
    Need(1, what);
    return data_[pos_++];
  }

  // A little-endian number of `count` bytes.
  std::uint64_t Unsigned(std::size_t count, const char* what) {
    Need(count, what);
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = (value << 8) | data_[pos_ + i];
    pos_ += count;
    return value;
  }

  std::string_view ShortString(const char* what) {
    const std::size_t length = Byte(what);
    Need(length, what);
    const std::string_view text(reinterpret_cast<const char*>(data_) + pos_, length);
    pos_ += length;
    return text;
  }

  // A 4-byte signed count of items of `itemSize` bytes, then the items.
  std::string_view Counted(std::size_t itemSize, const char* what) {
    const std::size_t at = pos_;
    const auto count = static_cast<std::int32_t>(Unsigned(4, what));
    if (count < 0) Fail(at, Inside(what) + " has a negative length (" + std::to_string(count) + ")");
    const std::size_t bytes = static_cast<std::size_t>(count) * itemSize;
    Need(bytes, what);
    const std::string_view text(reinterpret_cast<const char*>(data_) + pos_, bytes);
    pos_ += bytes;
    return text;
  }

  std::string_view Name(const char* what, bool mayBeEmpty) {
    const std::size_t at = pos_;
    const std::string_view name = ShortString(what);
    if (name.empty() ? !mayBeEmpty : !IsDottedIdentifier(name))
      Fail(at, Inside(what) + (name.empty() ? " is empty" : " is not an identifier"));
    return name;
  }

  std::string_view Identifier() {
    const std::size_t at = pos_;
    const std::string_view identifier = ShortString("an identifier");
    if (!IsIdentifierValue(identifier)) Fail(at, Inside("the identifier") + " is not an identifier");
    return identifier;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  Sink& sink_;
  std::vector<Frame> frames_;
  std::string_view property_;
  std::vector<std::string_view> collections_;  // the property of each open collection
};

template <typename Sink>
void ReadBinaryFormInto(std::string_view bytes, Sink& sink) {
  if (bytes.empty()) Fail(0, "not a binary form file: the file is empty");
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (byte(0) != 0xFF)
    Fail(0, "not a binary form file: the first byte is " + Hex(byte(0)) + ", where the resource header has 0xFF");
  if (bytes.size() >= 2 && byte(1) == 0xFE)
    Fail(0, "not a binary form file: it begins with the byte-order mark of UTF-16 text, which is not read");
  if (bytes.size() < 3) Fail(bytes.size(), "the data ends early, inside the resource header");
  const unsigned type = byte(1) | (byte(2) << 8);
  if (type != 10) Fail(1, "not a form resource: the resource type is " + std::to_string(type) + ", not 10 (RCDATA)");
  const std::size_t nameEnd = bytes.find('\0', 3);
  if (nameEnd == std::string_view::npos)
    Fail(bytes.size(), "the data ends early, inside the resource name");
  // The memory flags (2 bytes) and the data size (4 bytes) are not needed.
  const std::size_t stream = nameEnd + 1 + 6;
  if (stream > bytes.size()) Fail(bytes.size(), "the data ends early, inside the resource header");
  ComponentStreamReader<Sink>(bytes, sink).Read(stream);
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  if (text.size() <= keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) | 0x20) != keyword[i]) return false;
  return IsBlank(static_cast<unsigned char>(text[keyword.size()]));
}

// Room for the text, so that it is not copied as it grows: binary data takes two digits a byte and
// about a third more for its line ends and indentation; a text form's text is about its size.
// Capacity that stays unused costs no memory that is touched.
std::size_t TextSizeEstimate(std::size_t bytes, FormFileKind kind) {
  return (kind == FormFileKind::Text ? bytes + bytes / 4 : 3 * bytes) + 256;
}

// The whole of a stream from its position on, in one piece where its size can be told.
std::string ReadAll(std::istream& input) {
  std::string bytes;
  const std::istream::pos_type at = input.tellg();
  if (at != std::istream::pos_type(-1) && input.seekg(0, std::ios::end)) {
    const std::istream::pos_type end = input.tellg();
    input.seekg(at);
    if (end != std::istream::pos_type(-1) && end >= at) {
      bytes.resize(static_cast<std::size_t>(end - at));
      input.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      bytes.resize(static_cast<std::size_t>(input.gcount()));
    }
  }
  input.clear(input.rdstate() & ~std::ios::failbit);
  char chunk[1 << 16];
  while (input.read(chunk, sizeof chunk) || input.gcount() > 0)
    bytes.append(chunk, static_cast<std::size_t>(input.gcount()));
  if (input.bad()) throw EReadError();
  return bytes;
}

// Keeps the lines completed after `start`.
void KeepWholeLines(std::string& text, std::size_t start) {
  const std::size_t end = text.rfind("\r\n");
  text.resize(end == std::string::npos || end + 2 < start ? start : end + 2);
}

}  // namespace

FormFileKind DetectFormFileKind(std::string_view bytes) {
  if (bytes.empty()) return FormFileKind::Unknown;
  if (static_cast<unsigned char>(bytes[0]) == 0xFF) return FormFileKind::Binary;
  if (bytes.substr(0, 4) == "TPF0") return FormFileKind::ComponentStream;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::size_t i = 0;
  while (i < bytes.size() && IsBlank(static_cast<unsigned char>(bytes[i]))) ++i;
  bytes.remove_prefix(i);
  for (const std::string_view keyword : {"object", "inherited", "inline"})
    if (StartsWithKeyword(bytes, keyword)) return FormFileKind::Text;
  return FormFileKind::Unknown;
}

namespace {
// Reads a text form into parts on options.threads threads, where it is one and that is more
// than one; else nothing. The code page is chosen once, from the whole text, before any of it
// is read, and told to `notes`; `reading` is the choice.
bool ConvertInParts(std::string_view bytes, FormFileKind kind, const TextFormOptions& options, FormFileNotes* notes,
                    PageReading& reading, std::vector<std::string>& parts) {
  if (kind != FormFileKind::Text) return false;
  reading = ChooseTextReading(bytes, options.codePage, options.threads);
  if (notes != nullptr) notes->reading = reading;
  return options.threads > 1 && ParseTextFormInParts(bytes, parts, reading, options.threads);
}

// Reads a binary form or component stream into `text` (after `start`) with its strings cut in
// `page`'s characters; whether it cut a string beyond ASCII without knowing the page.
bool ReadBinary(std::string_view bytes, FormFileKind kind, std::string& text, std::size_t start, const CodePage* page) {
  FormTextWriter writer(text);
  writer.SetCodePage(page);
  try {
    if (kind == FormFileKind::Binary) {
      ReadBinaryFormInto(bytes, writer);
    } else {
      ComponentStreamReader<FormTextWriter>(bytes, writer).Read(0);
    }
  } catch (...) {
    writer.Finish();
    KeepWholeLines(text, start);
    throw;
  }
  return writer.CutBeyondAscii();
}
}  // namespace

std::vector<std::string> ConvertFormFileInParts(std::string_view bytes, const TextFormOptions& options,
                                                FormFileNotes* notes) {
  std::vector<std::string> parts;
  PageReading reading;
  if (ConvertInParts(bytes, DetectFormFileKind(bytes), options, notes, reading, parts)) return parts;
  parts.emplace_back();
  TextFormOptions one = options;
  one.threads = 1;
  ConvertFormFile(bytes, parts.back(), one, notes);
  return parts;
}

void ConvertFormFile(std::string_view bytes, std::string& text, const TextFormOptions& options, FormFileNotes* notes) {
  const std::size_t start = text.size();
  const FormFileKind kind = DetectFormFileKind(bytes);
  PageReading reading;
  if (std::vector<std::string> parts; ConvertInParts(bytes, kind, options, notes, reading, parts)) {
    std::size_t size = start;
    for (const std::string& part : parts) size += part.size();
    text.reserve(size);
    for (std::string& part : parts) {
      text += part;
      std::string().swap(part);
    }
    return;
  }
  text.reserve(start + TextSizeEstimate(bytes.size(), kind));
  switch (kind) {
    case FormFileKind::Binary:
    case FormFileKind::ComponentStream: {
      // The page of the 8-bit strings is known once the form text tells its Font.Charset values;
      // a string of a double-byte page cut into pieces before then is cut again in its characters.
      const bool cut = ReadBinary(bytes, kind, text, start, options.codePage);
      if (notes == nullptr && !cut) return;
      reading = ChooseBinaryReading(std::string_view(text).substr(start), options.codePage);
      if (cut && options.codePage == nullptr && IsDoubleByte(*reading.page)) {
        text.resize(start);
        ReadBinary(bytes, kind, text, start, reading.page);
      }
      if (notes != nullptr) notes->reading = reading;
      return;
    }
    case FormFileKind::Text: {
      FormTextWriter writer(text);
      try {
        ParseTextForm(bytes, writer, reading);
      } catch (...) {
        writer.Finish();
        KeepWholeLines(text, start);
        throw;
      }
      return;
    }
    case FormFileKind::Unknown:
      break;
  }
  Fail(0, bytes.empty() ? std::string("not a form file: the file is empty")
                        : "not a form file: it begins neither with a binary form file's resource header "
                          "(0xFF), nor with \"TPF0\", nor with the word object, inherited or inline");
}

std::string NotesText(const FormFileNotes& notes) { return ReadingNote(notes.reading); }

std::string ConvertFormFile(std::string_view bytes, const TextFormOptions& options, FormFileNotes* notes) {
  std::string text;
  ConvertFormFile(bytes, text, options, notes);
  return text;
}

void FormFileToText(std::istream& input, std::ostream& output) {
  const std::string bytes = ReadAll(input);
  // The text goes out in pieces of whole lines as it is written, from a buffer that stays small.
  constexpr std::size_t kPiece = 1 << 18;
  std::string text;
  text.reserve(kPiece + (1 << 16));
  const auto write = [&output](std::string_view piece) {
    output.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!output) throw EWriteError();
  };
  FormTextWriter writer(text);
  writer.SpillEvery(kPiece, write);
  try {
    ReadBinaryFormInto(bytes, writer);
  } catch (const EFormFileError&) {
    writer.Finish();
    KeepWholeLines(text, 0);
    write(text);
    throw;
  }
  writer.Finish();
  write(text);
}

}  // namespace quarlin
