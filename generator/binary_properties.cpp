// Binary properties (the data of glyphs and pictures): each becomes a typed constant of the
// enumeration THex, loaded at run time through the nested function HexToStream. THex,
// HexToStream, MStream and "const" are written once per procedure, at the first binary
// property that is included.
#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "generator/generator.h"

namespace quarlin {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Line r of the THex type: the sixteen values _r0 to _rF.
std::string HexTypeLine(int r) {
  std::string line = r == 0 ? "  THex = (" : "          ";
  for (int d = 0; d < 16; ++d) {
    if (d > 0) line += ',';
    line += '_';
    line += kHexDigits[r];
    line += kHexDigits[d];
  }
  line += r == 15 ? ");" : ", ";
  return line;
}

// The index runs over the whole array: data of more than 32,767 bytes (a picture of a few hundred
// pixels square) is common, and a 16-bit index would end the loop before its first step.
const char* const kHexToStream[] = {
    "",
    "  function HexToStream( const HexArray : array of THex ) : TMemoryStream;",
    "  var",
    "    b        : byte;",
    "    x        : integer;",
    "  begin",
    "    result:= nil;",
    "    MStream:= TMemoryStream.Create;",
    "    for x:= 0 to High(HexArray) do begin",
    "      b:= Ord(HexArray[x]);",
    "      MStream.Write( b, 1);",
    "      end;",
    "    MStream.Seek(0,0);",
    "    Result := MStream;",
    "  end;",
    "",
};

// Reads one binary property into a component the way loading its form file does: through a
// component stream holding just that property, so that properties no code can set (an image
// list's Bitmap, a tree view's Items.Data) are read by the component's own reader.
const char* const kReadBinaryProperty[] = {
    "",
    "  procedure ReadBinaryProperty( Component : TComponent; const Path : string; Data : TMemoryStream );",
    "  var",
    "    S        : TMemoryStream;",
    "    Texts    : array[0..3] of ShortString;",
    "    b        : byte;",
    "    n        : longint;",
    "    i        : integer;",
    "  begin",
    "    Texts[0] := 'TPF0';",
    "    Texts[1] := Component.ClassName;",
    "    Texts[2] := Component.Name;",
    "    Texts[3] := Path;",
    "    S := TMemoryStream.Create;",
    "    try",
    "      S.WriteBuffer(Texts[0][1], 4);",
    "      for i := 1 to 3 do",
    "        S.WriteBuffer(Texts[i][0], Length(Texts[i]) + 1);",
    "      b := 10;",
    "      S.WriteBuffer(b, 1);",
    "      n := Data.Size;",
    "      S.WriteBuffer(n, 4);",
    "      S.CopyFrom(Data, 0);",
    "      b := 0;",
    "      S.WriteBuffer(b, 1);",
    "      S.WriteBuffer(b, 1);",
    "      S.Position := 0;",
    "      S.ReadComponent(Component);",
    "    finally",
    "      S.Free;",
    "    end;",
    "  end;",
};

// A picture, glyph, icon or bitmap, which its LoadFromStream reads.
bool GraphicData(const std::string& path) {
  static const std::string kData = ".Data";
  if (path.size() <= kData.size() || path.compare(path.size() - kData.size(), kData.size(), kData) != 0) return false;
  const std::string owner = path.substr(0, path.size() - kData.size());
  const std::string last = owner.substr(owner.rfind('.') == std::string::npos ? 0 : owner.rfind('.') + 1);
  return last == "Picture" || last == "Glyph" || last == "Icon" || last == "Bitmap";
}

// The property path of the line that opens a binary value (Glyph.Data for
// "    Glyph.Data = {"), and its indentation.
std::string BinaryPath(std::string_view line, std::size_t& indentation) {
  const std::size_t equals = line.find('=');
  const std::size_t end = equals == std::string::npos ? line.size() : (equals == 0 ? 0 : equals - 1);
  std::string path;
  indentation = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\r') {
      if (path.empty()) ++indentation;
    } else {
      path += c;
    }
  }
  return path;
}
// The byte at `index` of hex digits, or -1 past their end or where they are no hex digits.
int ByteAt(const char* digits, std::int32_t count, std::int32_t index) {
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (index < 0 || 2 * index + 1 >= count) return -1;
  const int high = value(digits[2 * index]), low = value(digits[2 * index + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// How many leading digits of a binary value do not belong to the image: 8 for the 4-byte length
// a bitmap stores in front of its file, none for an icon. A picture's data begins instead with its graphic's class
// name as a short string (TBitmap), followed by that graphic's own data, which starts with a
// 4-byte length of the rest for a bitmap and some other graphics and directly with the image
// for others.
int LeadingDigits(const char* digits, std::int32_t count) {
  // An icon's data is the icon file itself, which begins with 0, 0, 1, 0 and its number of
  // images; a bitmap of 65,536 bytes has the same length bytes, and then its "BM".
  if (ByteAt(digits, count, 0) == 0 && ByteAt(digits, count, 1) == 0 && ByteAt(digits, count, 2) == 1 &&
      ByteAt(digits, count, 3) == 0 && !(ByteAt(digits, count, 4) == 'B' && ByteAt(digits, count, 5) == 'M'))
    return 0;
  const int nameLength = ByteAt(digits, count, 0);
  // At least three characters: a bitmap's length could begin with a byte of 1 or 2 and a "T".
  if (nameLength < 3 || nameLength > 63 || ByteAt(digits, count, 1) != 'T') return 8;
  for (int i = 2; i <= nameLength; ++i) {
    const int c = ByteAt(digits, count, i);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return 8;
  }
  const int start = 1 + nameLength;
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) {
    const int byte = ByteAt(digits, count, start + i);
    if (byte < 0) return 2 * start;
    length = length * 256 + static_cast<std::uint32_t>(byte);
  }
  const auto rest = static_cast<std::uint32_t>(count / 2 - start - 4);
  return length == rest ? 2 * (start + 4) : 2 * start;
}
}  // namespace

namespace {
// The characters that end a run of digits: "}", blanks and line ends.
constexpr auto kEndsDigits = [] {
  std::array<bool, 256> ends{};
  for (const unsigned char c : {'}', '\r', ' ', '\t', '\n'}) ends[c] = true;
  return ends;
}();
bool EndsDigits(char c) { return kEndsDigits[static_cast<unsigned char>(c)]; }
}  // namespace

void Generator::CollectHexDigits(int firstLine, int lastLine) {
  TElastra& digits = *state_.HexDigits;
  for (int k = firstLine; k <= lastLine; ++k) {
    const std::string_view line = formText_.Get(k);
    std::size_t i = 0;
    if (k == firstLine) {
      const std::size_t brace = line.find('{');
      i = brace == std::string::npos ? 0 : brace + 1;
    }
    // Everything up to "}" but blanks and line ends is a digit; the digits between them are
    // added a run at a time.
    while (i < line.size()) {
      std::size_t run = i;
      while (run < line.size() && !EndsDigits(line[run])) ++run;
      digits.AddItems(line.data() + i, static_cast<std::int32_t>(run - i));
      if (run < line.size() && line[run] == '}') return;
      i = run + 1;
    }
  }
}

void Generator::TranslateBinary(int firstLine, int lastLine) {
  if (!IncludeBlock(options_.UnIncludeBlob(), options_.AlwaysPromptBlob(), options_.IncludeBlob(),
                    questions::IncludeBinary))
    return;

  struct DigitsScope {
    GenerationState& state;
    explicit DigitsScope(GenerationState& s) : state(s) { state.HexDigits = std::make_unique<TElastra>(1); }
    ~DigitsScope() { state.HexDigits.reset(); }
  } digitsScope(state_);
  auto& s = state_;

  if (s.HexTypePending) {
    output_.Insert(s.TypeInsertPos, "type");
    for (int r = 0; r < 16; ++r) output_.Insert(s.TypeInsertPos + 1 + r, HexTypeLine(r));
    output_.Insert(s.TypeInsertPos + 17, "");
    output_.Insert(s.TypeInsertPos + 18, "");
    // Array types land between the two empty lines.
    s.TypeInsertPos += 18;
    s.ConstInsertPos += 19;
    s.VarInsertPos += 19;
    s.HexTypePending = false;
    // The function stays behind every declaration inserted later.
    for (int i = 0; i < 16; ++i) output_.Insert(s.VarInsertPos + i, kHexToStream[i]);
    // Right after "Var".
    output_.Insert(s.ConstInsertPos + 1, "  MStream : TMemoryStream;");
    s.VarInsertPos += 1;
  }
  if (s.ConstPending) {
    output_.Insert(s.ConstInsertPos, "const");
    s.ConstInsertPos += 1;
    s.VarInsertPos += 1;
    s.ConstPending = false;
  }

  std::size_t indentation = 0;
  const std::string_view opening = formText_.Get(firstLine);
  const std::string path = BinaryPath(opening, indentation);
  // Compilable code reads what no LoadFromStream takes as loading does; a collection item is
  // no component, and keeps the call.
  const bool streamed = options_.Compilable1() && statementIndent_.size() == 4 && !GraphicData(path);
  if (streamed && readerPending_) {
    for (std::size_t i = 0; i < std::size(kReadBinaryProperty); ++i)
      output_.Insert(s.VarInsertPos + static_cast<int>(i), kReadBinaryProperty[i]);
    readerPending_ = false;
  }
  // The constant is named after the path without its dots, so that it is an identifier.
  std::string name;
  for (const char c : path)
    if (c != '.') name += c;
  name += std::to_string(s.HexConstCounter);
  ++s.HexConstCounter;

  auto insertConst = [&](std::string line) {
    output_.Insert(s.ConstInsertPos, std::move(line));
    ++s.ConstInsertPos;
    ++s.VarInsertPos;
  };
  insertConst("  " + name + ": T" + name + " = (");

  CollectHexDigits(firstLine, lastLine);
  // What LoadFromStream does not expect in front of the image: a bitmap's stored data starts
  // with its own 4-byte length, a picture's with its graphic's class name.
  const int skipped =
      streamed ? 0 : LeadingDigits(static_cast<const char*>(s.HexDigits->Data()), s.HexDigits->Count());
  // They are passed over rather than deleted one by one; data shorter than them fails as
  // deleting past the last digit does.
  if (skipped > s.HexDigits->Count()) throw EElastraDelError();

  const char* digits = static_cast<const char*>(s.HexDigits->Data()) + skipped;
  const std::size_t count = static_cast<std::size_t>(s.HexDigits->Count() - skipped);
  for (std::size_t chunk = 0; chunk < count; chunk += 32) {
    const std::size_t end = std::min(count, chunk + 32);
    // "    _0A,_1B,...,_FF," for sixteen bytes (an odd last digit stands alone), written in place.
    const std::size_t elements = (end - chunk + 1) / 2;
    const bool last = end == count;
    std::string line(4 + elements + (end - chunk) + (elements - 1) + (last ? 2 : 1), ' ');
    char* p = line.data() + 4;
    for (std::size_t i = chunk; i < end; i += 2) {
      if (i > chunk) *p++ = ',';
      *p++ = '_';
      *p++ = digits[i];
      if (i + 1 < end) *p++ = digits[i + 1];
    }
    if (last) *p++ = ')';
    *p = last ? ';' : ',';
    insertConst(std::move(line));
  }
  insertConst("");

  const std::size_t elements = (count + 1) / 2;
  output_.Insert(s.TypeInsertPos, "  T" + name + " = array[0.." +
                                      std::to_string(static_cast<long long>(elements) - 1) + "] of THex;");
  ++s.TypeInsertPos;
  ++s.ConstInsertPos;
  ++s.VarInsertPos;

  if (streamed) {
    output_.Delete(output_.Count() - 1);
    Append(statementIndent_ + "ReadBinaryProperty(" + state_.NameStack->back() + ", '" + path + "', HextoStream(" +
           name + "));");
    Append(statementIndent_ + "MStream.Free;");
    return;
  }
  std::string loading = statementIndent_ + std::string(opening.substr(std::min(indentation, opening.size())));
  const std::size_t equals = loading.find('=');
  if (equals != std::string::npos) loading.erase(equals == 0 ? 0 : equals - 1);
  const std::size_t data = loading.find(".Data");
  if (data != std::string::npos) loading.erase(data, 5);
  loading += ".LoadFromStream(HextoStream(" + name + "));";
  output_.Delete(output_.Count() - 1);
  Append(std::move(loading));
  Append(statementIndent_ + "MStream.Free;");
}

}  // namespace quarlin
