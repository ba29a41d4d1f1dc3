#include "generator/binary_data.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace quarlin {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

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

// Through a component stream holding just that property, so that properties no code can set (an
// image list's Bitmap, a tree view's Items.Data) are read by the component's own reader.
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

// The byte at `index` of hex digits, or -1 past their end or where they are no hex digits.
int ByteAt(const char* digits, std::size_t count, std::size_t index) {
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (2 * index + 1 >= count) return -1;
  const int high = value(digits[2 * index]), low = value(digits[2 * index + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The characters that end a run of digits: "}", blanks and line ends.
constexpr auto kEndsDigits = [] {
  std::array<bool, 256> ends{};
  for (const unsigned char c : {'}', '\r', ' ', '\t', '\n'}) ends[c] = true;
  return ends;
}();
bool EndsDigits(char c) { return kEndsDigits[static_cast<unsigned char>(c)]; }
}  // namespace

void WriteHexType(Section& section) {
  section.Add("type");
  // Line r: the sixteen values _r0 to _rF.
  for (int r = 0; r < 16; ++r) {
    std::string& line = section.Text();
    line += r == 0 ? "  THex = (" : "          ";
    for (int d = 0; d < 16; ++d) {
      if (d > 0) line += ',';
      line += '_';
      line += kHexDigits[r];
      line += kHexDigits[d];
    }
    line += r == 15 ? ");" : ", ";
    section.End();
  }
  section.Add("");
}

void WriteHexToStream(Section& section) {
  for (const char* line : kHexToStream) section.Add(line);
}

void WriteReadBinaryProperty(Section& section) {
  for (const char* line : kReadBinaryProperty) section.Add(line);
}

bool GraphicData(std::string_view path) {
  constexpr std::string_view kData = ".Data";
  if (path.size() <= kData.size() || !path.ends_with(kData)) return false;
  const std::string_view owner = path.substr(0, path.size() - kData.size());
  const std::string_view last = owner.substr(owner.rfind('.') == std::string_view::npos ? 0 : owner.rfind('.') + 1);
  return last == "Picture" || last == "Glyph" || last == "Icon" || last == "Bitmap";
}

std::string BinaryPath(const PropertyLine& opening, std::size_t& indentation) {
  const std::string_view line = opening.line;
  const std::size_t equals = opening.equals;
  const std::size_t end = equals == 0 ? 0 : equals - 1;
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

void CollectHexDigits(const FormModel& model, int first, int last, std::string& digits) {
  for (int k = first; k <= last; ++k) {
    const std::string_view line = model.Line(k);
    std::size_t i = 0;
    if (k == first) {
      const std::size_t brace = line.find('{');
      i = brace == std::string_view::npos ? 0 : brace + 1;
    }
    // Everything up to "}" but blanks and line ends is a digit.
    while (i < line.size()) {
      std::size_t run = i;
      while (run < line.size() && !EndsDigits(line[run])) ++run;
      digits.append(line.data() + i, run - i);
      if (run < line.size() && line[run] == '}') return;
      i = run + 1;
    }
  }
}

int LeadingDigits(const char* digits, std::size_t count) {
  // 8 for the 4-byte length a bitmap stores in front of its file, none for an icon. A picture's
  // data begins instead with its graphic's class name as a short string (TBitmap), followed by
  // that graphic's own data, which starts with a 4-byte length of the rest for a bitmap and some
  // other graphics and directly with the image for others. An icon's data is the icon file
  // itself, which begins with 0, 0, 1, 0 and its number of images; a bitmap of 65,536 bytes has
  // the same length bytes, and then its "BM".
  if (ByteAt(digits, count, 0) == 0 && ByteAt(digits, count, 1) == 0 && ByteAt(digits, count, 2) == 1 &&
      ByteAt(digits, count, 3) == 0 && !(ByteAt(digits, count, 4) == 'B' && ByteAt(digits, count, 5) == 'M'))
    return 0;
  const int nameLength = ByteAt(digits, count, 0);
  // At least three characters: a bitmap's length could begin with a byte of 1 or 2 and a "T".
  if (nameLength < 3 || nameLength > 63 || ByteAt(digits, count, 1) != 'T') return 8;
  for (int i = 2; i <= nameLength; ++i) {
    const int c = ByteAt(digits, count, static_cast<std::size_t>(i));
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return 8;
  }
  const int start = 1 + nameLength;
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) {
    const int byte = ByteAt(digits, count, static_cast<std::size_t>(start + i));
    if (byte < 0) return 2 * start;
    length = length * 256 + static_cast<std::uint32_t>(byte);
  }
  const auto rest = static_cast<std::uint32_t>(static_cast<std::int32_t>(count) / 2 - start - 4);
  return length == rest ? 2 * (start + 4) : 2 * start;
}

void WriteHexConstant(std::string_view digits, Section& section) {
  const std::size_t count = digits.size();
  for (std::size_t chunk = 0; chunk < count; chunk += 32) {
    const std::size_t end = std::min(count, chunk + 32);
    // "    _0A,_1B,...,_FF," for sixteen bytes (an odd last digit stands alone).
    const bool last = end == count;
    std::string& line = section.Text();
    line.append(4, ' ');
    for (std::size_t i = chunk; i < end; i += 2) {
      if (i > chunk) line += ',';
      line += '_';
      line += digits[i];
      if (i + 1 < end) line += digits[i + 1];
    }
    if (last) line += ')';
    line += last ? ';' : ',';
    section.End();
  }
  section.Add("");
}

}  // namespace quarlin
