/*
 * Turns a form layout into a standalone SVG document held in one string. FormSvg writes the header
 * and root element, then hands DrawForm a canvas whose drawing calls append elements to that same
 * string, so the order of calls is the order of the markup and of painting. Begin and End calls
 * must pair up, since each open group is closed only by its matching End. Names and text reach the
 * markup through XmlEscape, and image data is embedded as Base64.
 */
#include "preview/form_svg.h"

#include <algorithm>
#include <cstdio>

#include "preview/bitmap.h"
#include "preview/form_drawing.h"

namespace quarlin {

namespace {

// The number of bytes of the UTF-8 sequence at `at`, 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
  // fail the range tests below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. A stray
  // continuation byte such as 0x80 matches none of them and yields 0.
  std::size_t length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80, which belong in a single byte,
  // so they are overlong forms.
  if (length == 2 && first < 0xC2) return 0;
  if (length == 3) {
    const unsigned code = ((first & 0x0Fu) << 12) | ((byte(at + 1) & 0x3Fu) << 6) | (byte(at + 2) & 0x3Fu);
    // Rejects overlong forms, UTF-16 surrogates and the two noncharacters that XML forbids. For
    // example, ED A0 80 decodes to 0xD800 and returns 0.
    if (code < 0x800 || (code >= 0xD800 && code < 0xE000) || code == 0xFFFE || code == 0xFFFF) return 0;
  }
  if (length == 4) {
    // The last two bytes are left out because both limits fall on multiples of 0x1000, so the low
    // 12 bits cannot change the outcome. F4 90 gives 0x110000 and is refused whatever follows.
    const unsigned code = ((first & 0x07u) << 18) | ((byte(at + 1) & 0x3Fu) << 12);
    if (code < 0x10000 || code > 0x10FFFF) return 0;
  }
  return length;
}

std::string Color(LayoutColor color) {
  // Exactly enough for the hash, six digits and the terminating null; the mask in the next line
  // keeps the number to six digits. A value of 255 gives #0000FF.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFF));
  return text;
}

// A coordinate or length: whole pixels as integers, halves with one decimal.
std::string Number(double value) {
  // A value that survives the round trip through an integer has no fraction, so 12.0 prints as 12
  // and 12.5 falls through to the one-decimal form.
  if (value == static_cast<double>(static_cast<long long>(value))) return std::to_string(static_cast<long long>(value));
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  // Every started group of three bytes takes four characters, so 4 bytes reserve (4 + 2) / 3 * 4 =
  // 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // One or two bytes are left over. They are placed at the top of the 24 bits and the missing
  // characters become padding: the single byte 0x4D gives indexes 19 and 16, hence TQ==.
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The primitives as SVG elements, each part a group marked with its component.
class SvgCanvas final : public Canvas {
 public:
  explicit SvgCanvas(std::string& out) : out_(out) {}

  bool BeginPart(const DrawingPart& part) override;
  void EndPart() override { out_ += "</g>\n"; }
  void BeginClient(int left, int top, int width, int height) override;
  void EndClient() override { out_ += "</g>\n</g>\n"; }
  void BeginTray() override { out_ += "<g data-tray=\"true\">\n"; }
  void EndTray() override { out_ += "</g>\n"; }
  void Rect(const DrawRect& rect, const ShapePaint& paint) override;
  void Ellipse(double cx, double cy, double rx, double ry, const ShapePaint& paint) override;
  void Path(std::initializer_list<PathStep> steps, const ShapePaint& paint) override;
  void Text(const TextRun& run) override;
  void Image(const ImageRun& image) override;

 private:
  void Paint(const ShapePaint& paint, bool fillNone = true);
  // Borrowed from the caller, not owned; the string must outlive the canvas.
  std::string& out_;
};

// Every branch leaves exactly one group open, which EndPart closes. The clip id comes from the
// control's number, so those numbers must be distinct within a document.
bool SvgCanvas::BeginPart(const DrawingPart& part) {
  // A control's second part (a notebook's tabs over its pages) is clipped as its first, and
  // marked by it alone.
  if (part.again) {
    // The clipPath is not written again, as that would duplicate its id. A visible second part
    // therefore relies on its first part having been visible too, because a hidden part defines no
    // clipPath.
    out_ += part.hidden ? "<g display=\"none\">\n" : "<g clip-path=\"url(#clip" + std::to_string(part.control) + ")\">\n";
    return true;
  }
  out_ += "<g data-component=\"" + std::to_string(part.component) + "\" data-name=\"" + XmlEscape(part.name) + "\"";
  if (part.kind == DrawingPart::Kind::Window) {
    out_ += ">\n";
    return true;
  }
  out_ += " data-class=\"" + XmlEscape(part.className) + "\"";
  if (part.kind == DrawingPart::Kind::TrayItem) {
    out_ += ">\n";
    return true;
  }
  if (part.hidden) {
    out_ += " display=\"none\">\n";
    return true;
  }
  const std::string id = "clip" + std::to_string(part.control);
  out_ += " clip-path=\"url(#" + id + ")\">\n";
  const LayoutRect& clip = part.clip;
  out_ += "<clipPath id=\"" + id + "\"><rect x=\"" + std::to_string(clip.left) + "\" y=\"" + std::to_string(clip.top) +
          "\" width=\"" + std::to_string(clip.width) + "\" height=\"" + std::to_string(clip.height) + "\"/></clipPath>\n";
  return true;
}

// Opens two groups, which is why EndClient closes two. The clip rectangle has no x or y because it
// is measured after the translation, where the client area starts at 0,0. The id is fixed, so it
// suits one client area per document.
void SvgCanvas::BeginClient(int left, int top, int width, int height) {
  out_ += "<g transform=\"translate(" + std::to_string(left) + " " + std::to_string(top) + ")\">\n";
  out_ += "<clipPath id=\"client\"><rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
          "\"/></clipPath>\n";
  out_ += "<g clip-path=\"url(#client)\">\n";
}

// The paint's attributes; a shape without a fill says fill="none" where it has an inside.
void SvgCanvas::Paint(const ShapePaint& paint, bool fillNone) {
  // SVG fills shapes with black when no fill is given, so an unfilled shape with an inside has to
  // say so. Opacity, stroke width and dashes are written only where they differ from SVG's
  // defaults.
  if (paint.fill) out_ += " fill=\"" + Color(*paint.fill) + "\"";
  else if (fillNone) out_ += " fill=\"none\"";
  if (paint.fill && paint.fillOpacity < 1) out_ += " fill-opacity=\"" + Number(paint.fillOpacity) + "\"";
  if (paint.pen) {
    out_ += " stroke=\"" + Color(paint.pen->color) + "\"";
    if (paint.pen->width != 1) out_ += " stroke-width=\"" + Number(paint.pen->width) + "\"";
    if (paint.pen->dashed) out_ += " stroke-dasharray=\"3 2\"";
  }
}

void SvgCanvas::Rect(const DrawRect& rect, const ShapePaint& paint) {
  // A negative width or height is invalid in SVG, so a rectangle squeezed below nothing is written
  // with size 0.
  out_ += "<rect x=\"" + Number(rect.x) + "\" y=\"" + Number(rect.y) + "\" width=\"" + Number(std::max(0.0, rect.width)) +
          "\" height=\"" + Number(std::max(0.0, rect.height)) + "\"";
  Paint(paint);
  if (rect.radius > 0) out_ += " rx=\"" + Number(rect.radius) + "\"";
  out_ += "/>\n";
}

void SvgCanvas::Ellipse(double cx, double cy, double rx, double ry, const ShapePaint& paint) {
  if (rx == ry)
    out_ += "<circle cx=\"" + Number(cx) + "\" cy=\"" + Number(cy) + "\" r=\"" + Number(rx) + "\"";
  else
    out_ += "<ellipse cx=\"" + Number(cx) + "\" cy=\"" + Number(cy) + "\" rx=\"" + Number(rx) + "\" ry=\"" + Number(ry) + "\"";
  Paint(paint);
  out_ += "/>\n";
}

void SvgCanvas::Path(std::initializer_list<PathStep> steps, const ShapePaint& paint) {
  out_ += "<path d=\"";
  // Whether two lines follow each other: only then can the path enclose anything to fill.
  bool encloses = false;
  // Starting as a move means the first step never counts as following a line.
  char last = 'M';
  for (const PathStep& step : steps) {
    out_ += step.op;
    switch (step.op) {
      case 'M': case 'm': case 'L': case 'l': out_ += Number(step.a) + " " + Number(step.b); break;
      case 'H': case 'h': case 'V': case 'v': out_ += Number(step.a); break;
      // Any other step closes the path: the operator just appended is overwritten with z, which
      // takes no coordinates.
      default: out_.back() = 'z'; break;
    }
    const bool line = step.op != 'M' && step.op != 'm';
    // A move followed by one line stays false, even when that pair repeats, as in M L M L. M L L
    // turns it true at the second L, and a close after a line does so as well.
    encloses = encloses || (line && last != 'M' && last != 'm');
    last = step.op;
  }
  out_ += "\"";
  Paint(paint, encloses);
  out_ += "/>\n";
}

void SvgCanvas::Text(const TextRun& run) {
  const LayoutFont& font = run.font;
  std::string family = XmlEscape(font.name);
  // A quote inside the family's name would end the CSS string.
  std::replace(family.begin(), family.end(), '\'', ' ');
  out_ += "<text x=\"" + Number(run.x) + "\" y=\"" + Number(run.y) + "\" font-family=\"'" + family +
          "', Tahoma, 'DejaVu Sans', sans-serif\" font-size=\"" + std::to_string(std::max(1, font.height)) + "px\"";
  if (font.bold) out_ += " font-weight=\"bold\"";
  if (font.italic) out_ += " font-style=\"italic\"";
  // Both decorations share one attribute, since XML does not allow an attribute to appear twice on
  // an element.
  if (font.underline || font.strikeOut)
    out_ += std::string(" text-decoration=\"") + (font.underline ? "underline" : "") +
            (font.underline && font.strikeOut ? " " : "") + (font.strikeOut ? "line-through" : "") + "\"";
  // Indexed by the numeric value of the run's anchor, so this order must match the enumeration's;
  // the same holds for the types table in Image.
  static const char* const anchors[] = {"start", "middle", "end"};
  // The preserve setting keeps leading and repeated spaces, which SVG would otherwise collapse.
  out_ += " fill=\"" + Color(run.color) + "\" text-anchor=\"" + anchors[static_cast<int>(run.anchor)] +
          "\" xml:space=\"preserve\">" + XmlEscape(run.text) + "</text>\n";
}

void SvgCanvas::Image(const ImageRun& image) {
  static const char* const types[] = {"", "image/bmp", "image/x-icon", "image/png", "image/jpeg"};
  // Pixels of the layout's own go in as a PNG file.
  const std::string data = image.pixels != nullptr ? std::string("image/png;base64,") + Base64(PngFile(*image.pixels))
                                                   : std::string(types[static_cast<int>(image.format)]) + ";base64," +
                                                         Base64(image.bytes);
  // A stretched image fills its box even if that distorts it; otherwise it keeps its proportions
  // and sits at the box's top left corner.
  out_ += "<image x=\"" + Number(image.box.x) + "\" y=\"" + Number(image.box.y) + "\" width=\"" +
          Number(image.box.width) + "\" height=\"" + Number(image.box.height) + "\" preserveAspectRatio=\"" +
          (image.stretched ? "none" : "xMinYMin meet") + "\" href=\"data:" + data + "\"/>\n";
}

}  // namespace

// Makes text fit for both element content and quoted attribute values. The output is valid UTF-8
// even when the input is not.
std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\'') out += "&apos;";
    else if (c == '\t') out += ' ';
    else if (c < 0x20 || c == 0x7F) out += "\xEF\xBF\xBD";  // U+FFFD: XML cannot hold it
    else if (c < 0x80) out += static_cast<char>(c);
    else {
      const std::size_t length = Utf8Length(text, i);
      // Only the one bad byte is replaced and scanning resumes at the next, so valid text after it
      // survives: C3 followed by A becomes U+FFFD and then A.
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++i;
        continue;
      }
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
  }
  return out;
}

std::string FormSvg(const FormLayout& layout, std::string_view source) {
  const PictureGeometry geometry = GeometryOf(layout);
  // The comment may hold no "--".
  std::string name = XmlEscape(source);
  // Searching again from the start after each replacement handles longer runs: three hyphens
  // become "- --" and then "- - -".
  for (std::size_t at; (at = name.find("--")) != std::string::npos;) name.replace(at, 2, "- -");
  if (!name.empty() && name.back() == '-') name += ' ';
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += std::string(kPreviewSvgMark) + name + " -->\n";
  const std::string width = std::to_string(geometry.width), height = std::to_string(geometry.height);
  // The viewBox equals the pixel size, so one drawing unit is one pixel.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
         width + " " + height + "\" data-form=\"" + XmlEscape(layout.name) + "\" data-class=\"" +
         XmlEscape(layout.className) + "\">\n";
  // The canvas appends to out directly, so the root tag must already be written here and the
  // closing tag must wait until DrawForm returns.
  SvgCanvas canvas(out);
  DrawForm(layout, geometry, canvas);
  out += "</svg>\n";
  return out;
}

}  // namespace quarlin
