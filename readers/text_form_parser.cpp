#include "readers/text_form_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "readers/code_pages.h"
#include "readers/float_conversion.h"
#include "readers/form_file.h"
#include "readers/form_sink.h"
#include "readers/form_text_writer.h"
#include "support/form_parts.h"
#include "support/parallel.h"
#include "readers/identifiers.h"
#include "readers/page_reading.h"
#include "readers/unicode.h"

namespace quarlin {

namespace {

constexpr int kEnd = -1;
// Longer numbers are not something a form designer writes.
constexpr std::size_t kMaxNumberDigits = 1000;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// What each byte is to the parser, as bits.
enum : unsigned char {
  kBlank = 1,       // between tokens: blank, tab, CR, LF
  kNamePart = 2,    // ASCII letters, digits and "_"
  kPlain = 4,       // stands for itself between apostrophes: ASCII but the apostrophe, CR and LF
};
constexpr auto kClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    unsigned char bits = 0;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') bits |= kBlank;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') bits |= kNamePart;
    if (c < 0x80 && c != '\'' && c != '\r' && c != '\n') bits |= kPlain;
    classes[static_cast<std::size_t>(c)] = bits;
  }
  return classes;
}();
bool Is(char c, unsigned char bits) { return (kClasses[static_cast<unsigned char>(c)] & bits) != 0; }

// The end of the run of ASCII letters, digits and "_" from text[at] on. Where sixteen bytes are
// left they are looked at together, so that where a name ends costs no guess per byte.
inline std::size_t EndOfNameRun(const char* text, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  while (at + 16 <= size) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    // A range of bytes is found with one signed comparison once it is shifted to begin at -128.
    const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x80 - 'a')),
                                          _mm_set1_epi8(static_cast<char>(0x80 + 26)));
    const __m128i digit =
        _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(static_cast<char>(0x80 + 10)));
    const __m128i name = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
    const unsigned end = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFF;
    if (end != 0) return at + static_cast<std::size_t>(std::countr_zero(end));
    at += 16;
  }
#endif
  while (at < size && Is(text[at], kNamePart)) ++at;
  return at;
}

// The same for the characters that stand for themselves between apostrophes.
inline std::size_t EndOfPlainRun(const char* text, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  while (at + 16 <= size) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    // Bytes from 0x80 on have their high bit, which the mask takes with the others.
    const unsigned end = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(out, bytes)));
    if (end != 0) return at + static_cast<std::size_t>(std::countr_zero(end));
    at += 16;
  }
#endif
  while (at < size && Is(text[at], kPlain)) ++at;
  return at;
}
// The value of every byte as a hex digit, -1 for those that are none.
constexpr auto kHexValues = [] {
  std::array<signed char, 256> values{};
  for (int c = 0; c < 256; ++c)
    values[static_cast<std::size_t>(c)] = static_cast<signed char>(
        c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
  return values;
}();
// `c` is a byte or kEnd.
int HexValue(int c) { return c < 0 ? -1 : kHexValues[static_cast<std::size_t>(c)]; }

bool SameWord(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z' ? c | 0x20 : c) != static_cast<unsigned char>(lowerWord[i])) return false;
  }
  return true;
}

// The kind of object a header word begins; false when `word` is none.
bool IsObjectKeyword(std::string_view word, ObjectKind* kind = nullptr) {
  ObjectKind found;
  if (SameWord(word, "object")) {
    found = ObjectKind::Plain;
  } else if (SameWord(word, "inherited")) {
    found = ObjectKind::Inherited;
  } else if (SameWord(word, "inline")) {
    found = ObjectKind::Inline;
  } else {
    return false;
  }
  if (kind != nullptr) *kind = found;
  return true;
}

std::string InQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Generic over the sink, so that the form text writer, the sink of nearly every reading, is called
// without a virtual call.
template <typename Sink>
class TextFormParser {
 public:
  TextFormParser(std::string_view text, Sink& sink, const PageReading& reading)
      : text_(text), sink_(sink) {
    page_ = IsUtf8(*reading.page) ? nullptr : reading.page;
    fallback_ = page_ == nullptr ? reading.fallback : nullptr;
  }

  void Parse() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    SkipBlanks();
    const std::size_t at = pos_;
    const std::string_view keyword = Path(nameBuffer_);
    ObjectKind kind;
    if (!IsObjectKeyword(keyword, &kind)) Fail(at, "a text form begins with object, inherited or inline");
    ObjectHeader(at, kind);
    while (!frames_.empty()) Step();
  }

  // Reads the part [begin, end) of the text: the first part from the form's header on, any
  // other from the object line of a child of the form on, every one but the last up to the
  // object line of the next child of the form, which must begin at `end` (else false), and the
  // last up to the form's end line.
  bool ParsePart(std::size_t begin, std::size_t end, bool first, bool last) {
    if (first) {
      if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
      SkipBlanks();
      const std::size_t at = pos_;
      ObjectKind kind;
      if (!IsObjectKeyword(Path(nameBuffer_), &kind)) return false;
      ObjectHeader(at, kind);
    } else {
      pos_ = begin;
      frames_.push_back(Frame::Children);
    }
    while (!frames_.empty()) {
      if (!last && frames_.size() == 1) {
        SkipBlanks();
        if (pos_ >= end) return pos_ == end;
      }
      Step();
    }
    return last;
  }

 private:
  enum class Frame : unsigned char { Properties, Children, List, Collection, Item };

  void Step() {
    SkipBlanks();
    const std::size_t at = pos_;
    switch (frames_.back()) {
      case Frame::List:
        if (Peek() == ')') {
          ++pos_;
          frames_.pop_back();
          sink_.EndList();
          if (frames_.back() != Frame::List) EndProperty();
          return;
        }
        if (Peek() == kEnd) Fail(at, "the text ends inside the list of property " + std::string(property_));
        Value();
        return;
      case Frame::Collection:
        CollectionStep();
        return;
      case Frame::Properties:
      case Frame::Children:
      case Frame::Item:
        break;
    }

    const bool inItem = frames_.back() == Frame::Item;
    if (Peek() == kEnd)
      Fail(at, inItem ? "the text ends inside an item of a collection" : "the text ends before the end of the object");
    if (!IsIdentifierStart(static_cast<unsigned char>(Peek())))
      Fail(at, std::string(inItem ? "expected a property or end" : "expected a property, an object or end") + ", not " +
                   Shown(at));
    const std::string_view word = Path(propertyBuffer_);
    SkipBlanks();
    if (Peek() == '=') {
      ++pos_;
      if (frames_.back() == Frame::Children)
        Fail(at, "property " + std::string(word) + " stands after a child object; an object's properties come first");
      property_ = word;
      sink_.BeginProperty(property_);
      if (Value()) EndProperty();
      return;
    }
    if (ObjectKind kind; IsObjectKeyword(word, &kind)) {
      if (inItem) Fail(at, "an object inside an item of a collection; items hold properties only");
      frames_.back() = Frame::Children;
      ObjectHeader(at, kind);
      return;
    }
    if (SameWord(word, "end")) {
      frames_.pop_back();
      if (inItem) {
        sink_.EndItem();
      } else {
        sink_.EndObject();
      }
      return;
    }
    Fail(pos_, "expected \"=\" after the property name " + std::string(word));
  }

  // In a collection: "item", with its order in brackets if it has one, or the closing ">".
  void CollectionStep() {
    const std::size_t at = pos_;
    property_ = collections_.back();
    if (Peek() == '>') {
      ++pos_;
      frames_.pop_back();
      sink_.EndCollection();
      EndProperty();
      collections_.pop_back();
      return;
    }
    if (Peek() == kEnd) Fail(at, "the text ends inside the collection of property " + std::string(property_));
    if (!IsIdentifierStart(static_cast<unsigned char>(Peek())) || !SameWord(Path(propertyBuffer_), "item"))
      Fail(at, "expected item or \">\" in the collection of property " + std::string(property_));
    SkipBlanks();
    // The item's order: not part of the form text.
    if (Peek() == '[') BracketedNumber("the item's order");
    Push(Frame::Item, at);
    property_ = {};
    sink_.BeginItem();
  }

  // "[" integer "]", from the "[" on; its number is not kept.
  void BracketedNumber(const char* what) {
    ++pos_;
    SkipBlanks();
    if (Peek() == '-') ++pos_;
    if (!IsDigit(Peek())) Fail(pos_, std::string("expected ") + what + ", a number, after \"[\"");
    while (IsDigit(Peek())) ++pos_;
    SkipBlanks();
    if (Peek() != ']') Fail(pos_, std::string("expected \"]\" after ") + what);
    ++pos_;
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

  // After the keyword: [name ":"] class ["[" index "]"].
  void ObjectHeader(std::size_t at, ObjectKind kind) {
    SkipBlanks();
    std::string_view objectName;
    std::string_view className = Name(nameBuffer_, "an object's name or class after the keyword");
    SkipBlanks();
    if (Peek() == ':') {
      ++pos_;
      SkipBlanks();
      objectName = className;
      className = Name(classBuffer_, "the object's class after \":\"");
      SkipBlanks();
    }
    // The position among the children the ancestor made: not part of the form text.
    if (Peek() == '[') BracketedNumber("the child position");
    Push(Frame::Properties, at);
    sink_.BeginObject(className, objectName, kind);
  }

  // One value; false when it opened a list or a collection, whose items follow.
  bool Value() {
    SkipBlanks();
    const std::size_t at = pos_;
    const int c = Peek();
    switch (c) {
      case '(':
        ++pos_;
        Push(Frame::List, at);
        sink_.BeginList();
        return false;
      case '[':
        Set();
        return true;
      case '{':
        Binary();
        return true;
      case '<':
        // Collections are the values of properties; the form text has no shape for one in a list.
        if (frames_.back() == Frame::List)
          Fail(at, "a collection (\"<\" ... \">\") stands inside the list of property " + std::string(property_) +
                       ", where only a property's value may be a collection");
        ++pos_;
        Push(Frame::Collection, at);
        collections_.emplace_back(property_);
        sink_.BeginCollection();
        return false;
      case '\'':
      case '#':
        String();
        return true;
      case kEnd:
        Fail(at, "the text ends where the value of property " + std::string(property_) + " should be");
      default:
        break;
    }
    if (c == '-' || c == '$' || IsDigit(c)) {
      Number();
      return true;
    }
    if (c == '.' && PeekAt(pos_ + 1) != kEnd && IsIdentifierStart(static_cast<unsigned char>(PeekAt(pos_ + 1)))) {
      // A reference to a component of the owner.
      ++pos_;
      const std::string_view rest = Path(valueBuffer_);
      if (rest.data() == valueBuffer_.data()) {
        valueBuffer_.insert(valueBuffer_.begin(), '.');
        sink_.IdentifierValue(valueBuffer_);
      } else {
        sink_.IdentifierValue(text_.substr(at, pos_ - at));
      }
      return true;
    }
    if (IsIdentifierStart(static_cast<unsigned char>(c))) {
      const std::string_view identifier = Path(valueBuffer_);
      if (SameWord(identifier, "false")) {
        sink_.BooleanValue(false);
      } else if (SameWord(identifier, "true")) {
        sink_.BooleanValue(true);
      } else if (SameWord(identifier, "nil")) {
        sink_.NilValue();
      } else if (frames_.back() != Frame::List && SameWord(identifier, "null")) {
        // Null is a value of its own where a property's value stands; a binary list has no
        // place for it, and there it stays a name.
        sink_.NullValue();
      } else {
        sink_.IdentifierValue(identifier);
      }
      return true;
    }
    Fail(at, "expected a value of property " + std::string(property_) + ", not " + Shown(at));
  }

  void Set() {
    ++pos_;
    sink_.BeginSet();
    SkipBlanks();
    if (Peek() == ']') {
      ++pos_;
      sink_.EndSet();
      return;
    }
    for (;;) {
      SkipBlanks();
      sink_.SetMember(Name(valueBuffer_, "a set member"));
      SkipBlanks();
      if (Peek() == ']') break;
      if (Peek() != ',') Fail(pos_, "expected \",\" or \"]\" in the set of property " + std::string(property_));
      ++pos_;
    }
    ++pos_;
    sink_.EndSet();
  }

  void Binary() {
    ++pos_;
    bytes_.clear();
    for (;;) {
      SkipBlanks();
      if (HexPairs()) continue;
      // No pair of hex digits here: the end of the data, or a mistake.
      if (Peek() == '}') break;
      if (HexValue(Peek()) < 0)
        Fail(pos_, "expected a hex digit or \"}\" in the binary data of property " + std::string(property_));
      Fail(pos_ + 1, "the binary data of property " + std::string(property_) + " has a hex digit without its pair");
    }
    ++pos_;
    sink_.BinaryValue(bytes_);
  }

  // The pairs of hex digits from pos_ on up to the first character that is not one, as bytes;
  // false when there is none. The bulk of binary data, read without the checks of single pairs.
  bool HexPairs() {
    const char* const text = text_.data();
    const std::size_t size = text_.size();
    std::size_t end = pos_;
    while (end + 1 < size && HexValue(static_cast<unsigned char>(text[end])) >= 0 &&
           HexValue(static_cast<unsigned char>(text[end + 1])) >= 0)
      end += 2;
    if (end == pos_) return false;
    const std::size_t had = bytes_.size();
    bytes_.resize(had + (end - pos_) / 2);
    char* out = bytes_.data() + had;
    for (std::size_t at = pos_; at < end; at += 2)
      *out++ = static_cast<char>(HexValue(static_cast<unsigned char>(text[at])) * 16 +
                                 HexValue(static_cast<unsigned char>(text[at + 1])));
    pos_ = end;
    return true;
  }

  // Strings: pieces between apostrophes and # codes, pieces joined by "+". Most are a single
  // piece of plain characters, handed on where they stand; the others are gathered as 8-bit
  // characters while they are all ASCII, and as UTF-16 code units from the first that is not.
  void String() {
    if (Peek() == '\'') {
      const char* const text = text_.data();
      const std::size_t size = text_.size();
      const std::size_t end = EndOfPlainRun(text, pos_ + 1, size);
      if (end < size && text[end] == '\'' && (end + 1 == size || (text[end + 1] != '\'' && text[end + 1] != '#'))) {
        std::size_t after = end + 1;
        while (after < size && Is(text[after], kBlank)) ++after;
        if (after == size || text[after] != '+') {
          const std::string_view characters = text_.substr(pos_ + 1, end - pos_ - 1);
          pos_ = end + 1;
          sink_.StringValue(characters);
          return;
        }
      }
    }
    narrow_ = true;
    bytes_.clear();
    units_.clear();
    for (;;) {
      const std::size_t at = pos_;
      if (Peek() != '\'' && Peek() != '#') Fail(at, "expected a string after \"+\"");
      while (Peek() == '\'' || Peek() == '#') {
        if (Peek() == '\'') {
          Quoted();
        } else {
          Code();
        }
      }
      const std::size_t after = pos_;
      SkipBlanks();
      if (Peek() != '+') {
        pos_ = after;
        break;
      }
      ++pos_;
      SkipBlanks();
    }
    EmitString();
  }

  void Quoted() {
    const std::size_t open = pos_++;
    const char* const text = text_.data();
    const std::size_t size = text_.size();
    // The page of the literal's characters beyond ASCII: the file's, or in a text that is UTF-8
    // but for some literals, the fallback's for a literal that is not UTF-8 (nullptr: UTF-8).
    const CodePage* page = page_;
    bool pageKnown = fallback_ == nullptr;
    for (;;) {
      // A run of the characters that stand for themselves, taken at once.
      std::size_t end = pos_;
      while (end < size) {
        const auto b = static_cast<unsigned char>(text[end]);
        if (b >= 0x80 || b == '\'' || b == '\r' || b == '\n') break;
        ++end;
      }
      if (end > pos_) {
        if (narrow_) {
          bytes_.append(text + pos_, end - pos_);
        } else {
          const std::size_t had = units_.size();
          units_.resize(had + (end - pos_));
          for (std::size_t k = pos_; k < end; ++k) units_[had + (k - pos_)] = static_cast<unsigned char>(text[k]);
        }
        pos_ = end;
      }
      const int c = Peek();
      if (c == kEnd || c == '\r' || c == '\n') Fail(open, "the string is not closed on its line");
      if (c == '\'') {
        if (PeekAt(pos_ + 1) != '\'') {
          ++pos_;
          return;
        }
        Unit(u'\'');
        pos_ += 2;
        continue;
      }
      if (c < 0x80) {
        Unit(static_cast<char16_t>(c));
        ++pos_;
        continue;
      }
      if (!pageKnown) {
        page = LiteralIsUtf8(text_, open) ? nullptr : fallback_;
        pageKnown = true;
      }
      const std::size_t at = pos_;
      const char32_t code = Character(page);
      if (narrow_ && page != nullptr && page == page_) {
        // A legacy page's own bytes stay as they are, as the form designer stored them.
        bytes_.append(text + at, pos_ - at);
        continue;
      }
      Widen();
      if (code >= 0x10000) {
        units_.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
        units_.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
      } else {
        units_.push_back(static_cast<char16_t>(code));
      }
    }
  }

  // A non-ASCII character in `page` (nullptr: UTF-8).
  char32_t Character(const CodePage* page) {
    char32_t code = 0;
    if (page != nullptr) {
      const auto byte = static_cast<unsigned char>(text_[pos_]);
      const std::size_t length = DecodeCharacter(*page, text_, pos_, code);
      if (length == 0)
        Fail(pos_, "byte " + std::to_string(byte) + " is a lead byte of " + page->name + " without its trail byte");
      if (code == 0)
        Fail(pos_, (length == 1 ? "byte " + std::to_string(byte)
                                : "bytes " + std::to_string(byte) + " " +
                                      std::to_string(static_cast<unsigned char>(text_[pos_ + 1]))) +
                       (length == 1 ? " has" : " have") + " no character in " + page->name);
      pos_ += length;
      return code;
    }
    const std::size_t length = DecodeUtf8(text_, pos_, code);
    if (length == 0) Fail(pos_, "the text is not UTF-8 here, though UTF-8 was named as its code page");
    pos_ += length;
    return code;
  }

  // A non-ASCII character of a name: UTF-8, or where the text is UTF-8 but for some of it and
  // this is not, the fallback page's.
  char32_t NameCharacter() {
    char32_t code = 0;
    if (fallback_ != nullptr && DecodeUtf8(text_, pos_, code) == 0) return Character(fallback_);
    return Character(page_);
  }

  void Code() {
    const std::size_t at = pos_++;
    std::uint32_t value = 0;
    bool any = false;
    if (Peek() == '$') {
      ++pos_;
      for (int digit; (digit = HexValue(Peek())) >= 0; ++pos_, any = true) {
        value = value * 16 + static_cast<std::uint32_t>(digit);
        if (value > 0xFFFF) Fail(at, "a character code above 65535");
      }
    } else {
      for (; IsDigit(Peek()); ++pos_, any = true) {
        value = value * 10 + static_cast<std::uint32_t>(Peek() - '0');
        if (value > 0xFFFF) Fail(at, "a character code above 65535");
      }
    }
    if (!any) Fail(at, "expected a character code after \"#\"");
    Unit(static_cast<char16_t>(value));
  }

  // One code unit of a string being gathered.
  void Unit(char16_t unit) {
    if (narrow_ && unit < 0x80) {
      bytes_ += static_cast<char>(unit);
      return;
    }
    Widen();
    units_.push_back(unit);
  }

  // From here on the string is gathered as code units: those of its bytes so far first (ASCII,
  // and a legacy page's bytes).
  void Widen() {
    if (!narrow_) return;
    narrow_ = false;
    units_.clear();
    char32_t code = 0;
    for (std::size_t at = 0; at < bytes_.size(); ++at) {
      if (static_cast<unsigned char>(bytes_[at]) < 0x80) {
        units_.push_back(static_cast<unsigned char>(bytes_[at]));
        continue;
      }
      // Read and checked once already.
      at += DecodeCharacter(*page_, bytes_, at, code) - 1;
      units_.push_back(static_cast<char16_t>(code));
    }
  }

  // As the form designer stores a string: as 8-bit characters when they all have a byte (ASCII,
  // or the code page's), as UTF-16 otherwise.
  void EmitString() {
    if (narrow_) {
      sink_.StringValue(bytes_);
      return;
    }
    bytes_.clear();
    bool narrow = true;
    for (const char16_t unit : units_) {
      const int encoded = unit < 0x80 ? unit : page_ != nullptr ? EncodeCharacter(*page_, unit) : -1;
      if (encoded < 0 || (unit >= 0xD800 && unit <= 0xDFFF)) {
        narrow = false;
        break;
      }
      AppendEncoded(bytes_, encoded);
    }
    if (narrow) {
      sink_.StringValue(bytes_);
      return;
    }
    bytes_.clear();
    for (const char16_t unit : units_) {
      bytes_ += static_cast<char>(unit & 0xFF);
      bytes_ += static_cast<char>(unit >> 8);
    }
    sink_.WideStringValue(bytes_);
  }

  void Number() {
    const std::size_t at = pos_;
    DecimalNumber number;
    if (Peek() == '-') {
      number.negative = true;
      ++pos_;
    }
    if (Peek() == '$') {
      ++pos_;
      std::uint64_t value = 0;
      int digits = 0;
      for (int digit; (digit = HexValue(Peek())) >= 0; ++pos_) {
        if (value == 0 && digit == 0) continue;
        if (++digits > 16) Fail(at, "the number is out of the range of 64 bits");
        value = value * 16 + static_cast<std::uint64_t>(digit);
      }
      if (HexValue(PeekAt(pos_ - 1)) < 0) Fail(at, "expected hex digits after \"$\"");
      EndOfNumber(at);
      // Hex digits give the 64 bits of the number as they stand.
      sink_.IntegerValue(static_cast<std::int64_t>(number.negative ? ~value + 1 : value));
      return;
    }
    if (!IsDigit(Peek())) Fail(at, "expected a digit after \"-\"");
    const std::size_t digitsAt = pos_;
    while (IsDigit(Peek())) ++pos_;
    const std::string_view integerDigits = text_.substr(digitsAt, pos_ - digitsAt);
    if (const int c = Peek(); c != '.' && (c | 0x20) != 'e' && (c | 0x20) != 's' && (c | 0x20) != 'c' && (c | 0x20) != 'd') {
      // An integer, the most common value: its digits read where they stand.
      EndOfNumber(at);
      if (integerDigits.size() > kMaxNumberDigits)
        Fail(at, "a number of more than " + std::to_string(kMaxNumberDigits) + " digits");
      sink_.IntegerValue(IntegerOf(integerDigits, number.negative, at));
      return;
    }
    digits_.assign(integerDigits);
    bool isFloat = false;
    std::int64_t exponent = 0;
    if (Peek() == '.') {
      isFloat = true;
      ++pos_;
      for (; IsDigit(Peek()); ++pos_, --exponent) digits_ += static_cast<char>(Peek());
    }
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(PeekAt(pos_ + 1)) || ((PeekAt(pos_ + 1) == '+' || PeekAt(pos_ + 1) == '-') && IsDigit(PeekAt(pos_ + 2))))) {
      isFloat = true;
      ++pos_;
      const bool negative = Peek() == '-';
      if (Peek() == '+' || Peek() == '-') ++pos_;
      std::int64_t value = 0;
      for (; IsDigit(Peek()); ++pos_)
        if (value < 1000000000) value = value * 10 + (Peek() - '0');
      exponent += negative ? -value : value;
    }
    int suffix = 0;
    if (const int c = Peek() | 0x20; c == 's' || c == 'c' || c == 'd') {
      suffix = c;
      ++pos_;
    }
    EndOfNumber(at);
    if (digits_.size() > kMaxNumberDigits) Fail(at, "a number of more than " + std::to_string(kMaxNumberDigits) + " digits");
    number.digits = digits_;
    number.exponent = exponent;

    if (!isFloat && suffix == 0) {
      sink_.IntegerValue(IntegerOf(digits_, number.negative, at));
      return;
    }
    BinaryFloat value;
    switch (suffix) {
      case 'c': {
        std::int64_t scaled = 0;
        if (!RoundToCurrency(number, scaled)) Fail(at, "the number is out of the range of a currency value");
        sink_.CurrencyValue(scaled);
        return;
      }
      case 's':
        if (!RoundToBinary(number, BinaryFormat::Single, value))
          Fail(at, "the number is out of the range of a single-precision value");
        sink_.SingleValue(EncodeSingle(value));
        return;
      case 'd':
        if (!RoundToBinary(number, BinaryFormat::Double, value)) Fail(at, "the number is out of the range of a date");
        sink_.DateValue(EncodeDouble(value));
        return;
      default: {
        if (!RoundToBinary(number, BinaryFormat::Extended, value))
          Fail(at, "the number is out of the range of an extended value");
        unsigned char bytes[10];
        EncodeExtended(value, bytes);
        sink_.ExtendedValue(bytes);
        return;
      }
    }
  }

  std::int64_t IntegerOf(std::string_view digits, bool negative, std::size_t at) const {
    std::uint64_t value = 0;
    if (digits.size() <= 18) {
      // Eighteen digits fit in 63 bits whatever they are.
      for (const char digit : digits) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
      return static_cast<std::int64_t>(negative ? ~value + 1 : value);
    }
    const std::uint64_t limit = negative ? 1ull << 63 : (1ull << 63) - 1;
    for (const char digit : digits) {
      const auto d = static_cast<std::uint64_t>(digit - '0');
      if (value > (limit - d) / 10) Fail(at, "the integer is out of the range of 64 bits");
      value = value * 10 + d;
    }
    return static_cast<std::int64_t>(negative ? ~value + 1 : value);
  }

  void EndOfNumber(std::size_t at) {
    const int c = Peek();
    if (c != kEnd && (IsIdentifierPart(static_cast<unsigned char>(c)) || c == '.'))
      Fail(at, "a number runs into " + Shown(pos_));
  }

  // A name: a dotted identifier, which must be there.
  std::string_view Name(std::string& buffer, const char* what) {
    if (Peek() == kEnd || !IsIdentifierStart(static_cast<unsigned char>(Peek())))
      Fail(pos_, std::string("expected ") + what + ", not " + Shown(pos_));
    return Path(buffer);
  }

  // Identifiers joined by dots, from an identifier's first character on. Non-ASCII characters
  // come out as UTF-8 (in `buffer` when the file is in a legacy code page).
  std::string_view Path(std::string& buffer) {
    const std::size_t start = pos_;
    const char* const text = text_.data();
    const std::size_t size = text_.size();
    std::size_t at = pos_;
    bool ascii = true;
    for (;;) {
      while (at < size) {
        at = EndOfNameRun(text, at, size);
        if (at == size || static_cast<unsigned char>(text[at]) < 0x80) break;
        ascii = false;
        pos_ = at;
        NameCharacter();
        at = pos_;
      }
      if (at + 1 < size && text[at] == '.' && IsIdentifierStart(static_cast<unsigned char>(text[at + 1]))) {
        ++at;
        continue;
      }
      break;
    }
    pos_ = at;
    const std::string_view path = text_.substr(start, pos_ - start);
    if (ascii || (page_ == nullptr && fallback_ == nullptr)) return path;
    buffer.clear();
    char32_t code = 0;
    for (std::size_t at = 0; at < path.size();) {
      std::size_t length = page_ == nullptr ? DecodeUtf8(path, at, code) : 0;
      if (length == 0) length = DecodeCharacter(page_ != nullptr ? *page_ : *fallback_, path, at, code);
      AppendUtf8(buffer, code);
      at += length;
    }
    return buffer;
  }

  void SkipBlanks() {
    const char* const text = text_.data();
    const std::size_t size = text_.size();
    std::size_t at = pos_;
    while (at < size && Is(text[at], kBlank)) ++at;
    pos_ = at;
  }

  int Peek() const { return PeekAt(pos_); }
  int PeekAt(std::size_t at) const { return at < text_.size() ? static_cast<unsigned char>(text_[at]) : kEnd; }

  std::string Shown(std::size_t at) const {
    const int c = PeekAt(at);
    if (c == kEnd) return "the end of the text";
    if (c >= 0x21 && c < 0x7F) return InQuotes(std::string(1, static_cast<char>(c)));
    return "byte " + std::to_string(c);
  }

  // Line and column (both from 1, the column in bytes) of an offset, counted only when needed.
  [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) {
        ++line;
        lineStart = i + 1;
      }
    }
    throw EFormFileError("line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": " + what);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Sink& sink_;
  const CodePage* page_ = nullptr;      // nullptr for UTF-8
  const CodePage* fallback_ = nullptr;  // with UTF-8: the page of literals that are not UTF-8
  std::vector<Frame> frames_;
  std::string_view property_;
  std::vector<std::string> collections_;  // the property of each open collection
  std::string nameBuffer_, classBuffer_, propertyBuffer_, valueBuffer_;
  std::u16string units_;
  std::string bytes_;
  // The string being gathered is in bytes_, ASCII and the legacy page's own bytes so far.
  bool narrow_ = true;
  std::string digits_;
};

}  // namespace

void ParseTextForm(std::string_view text, FormSink& sink, const TextFormOptions& options) {
  ParseTextForm(text, sink, ChooseTextReading(text, options.codePage, options.threads));
}

void ParseTextForm(std::string_view text, FormTextWriter& writer, const TextFormOptions& options) {
  ParseTextForm(text, writer, ChooseTextReading(text, options.codePage, options.threads));
}

void ParseTextForm(std::string_view text, FormSink& sink, const PageReading& reading) {
  TextFormParser<FormSink>(text, sink, reading).Parse();
}

void ParseTextForm(std::string_view text, FormTextWriter& writer, const PageReading& reading) {
  writer.SetCodePage(reading.page);
  TextFormParser<FormTextWriter>(text, writer, reading).Parse();
}

bool ParseTextFormInParts(std::string_view text, std::vector<std::string>& parts, const PageReading& reading,
                          unsigned threads) {
  // Each part begins at the header word of a line that begins the header of a child of the
  // form, where reading stands after the blanks before it.
  const std::vector<std::size_t> starts = CutAtChildren(text.size(), threads, [&](std::size_t from) {
    for (std::size_t at = text.find("\n  ", from); at != std::string_view::npos; at = text.find("\n  ", at + 1)) {
      std::string_view line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (BeginsChildOfForm(line)) return at + 3;
    }
    return text.size();
  });
  std::vector<std::string> texts(starts.size());
  const auto count = static_cast<unsigned>(starts.size());
  return InParts(
      starts, text.size(),
      [&](unsigned k, std::size_t begin, std::size_t end) {
        std::string& part = texts[k];
        part.reserve(end - begin + (end - begin) / 4 + 256);
        FormTextWriter writer(part);
        if (k > 0) writer.StartAtLevel(1);
        writer.SetCodePage(reading.page);
        const bool read = TextFormParser<FormTextWriter>(text, writer, reading).ParsePart(begin, end, k == 0, k + 1 == count);
        writer.Finish();
        return read;
      },
      [&] {
        parts = std::move(texts);
        return true;
      });
}

}  // namespace quarlin
