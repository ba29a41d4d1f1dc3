#include "batch/batch_report.h"

#include <cstdio>

#include "readers/unicode.h"

namespace quarlin::cli {

const char* StatusName(FormStatus status) {
  switch (status) {
    case FormStatus::Converted: return "converted";
    case FormStatus::Failed: return "failed";
    case FormStatus::Skipped: return "skipped";
  }
  return "failed";
}

namespace {

// A path need not be UTF-8, and JSON text must be: a byte that is not part of a well-formed
// sequence is written as the escape of a lone low surrogate, U+DC00 + the byte, as Python's
// "surrogateescape" reads it back to the byte.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    char32_t decoded = 0;
    if (c >= 0x80) {
      const std::size_t length = DecodeUtf8(text, at, decoded);
      if (length == 0) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\udc%02x", c);
        out += escape;
      } else {
        out.append(text, at, length);
        at += length - 1;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", c);
          out += code;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string ReportJson(const std::vector<ReportRecord>& records) {
  std::string json = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "\"components\": %d, \"bytes_in\": %zu, \"bytes_out\": %zu, \"milliseconds\": %.3f",
                  r.components, r.bytesIn, r.bytesOut, r.milliseconds);
    json += "  {\"path\": " + Quoted(r.path) + ", \"output\": " + Quoted(r.output) + ", \"status\": \"" +
            StatusName(r.status) + "\", \"message\": " + Quoted(r.message) + ", " + numbers + "}";
    json += i + 1 < records.size() ? ",\n" : "\n";
  }
  return json + "]\n";
}

}  // namespace quarlin::cli
