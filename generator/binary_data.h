// Binary data (the data of glyphs and pictures) as Pascal: a typed constant of the enumeration
// THex for each value, loaded at run time through the nested function HexToStream.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "generator/sections.h"
#include "model/form_model.h"

namespace quarlin {

// The THex type, written once: "type" and its sixteen lines.
void WriteHexType(Section& section);
// The nested function HexToStream, and ReadBinaryProperty, which reads one binary property into
// a component the way loading its form file does.
void WriteHexToStream(Section& section);
void WriteReadBinaryProperty(Section& section);

// A picture, glyph, icon or bitmap, which its LoadFromStream reads.
bool GraphicData(std::string_view path);

// The property path of the property line that opens a binary value (Glyph.Data for
// "    Glyph.Data = {"): what stands before the blank before its "=", blanks left out; and its
// indentation.
std::string BinaryPath(const PropertyLine& opening, std::size_t& indentation);

// Appends the digits of the binary value on lines `first` to `last` to `digits`.
void CollectHexDigits(const FormModel& model, int first, int last, std::string& digits);

// How many leading digits of a binary value do not belong to the image.
int LeadingDigits(const char* digits, std::size_t count);

// The constant's lines after its opening line: sixteen bytes a line, "_0A,_1B,...".
void WriteHexConstant(std::string_view digits, Section& section);

}  // namespace quarlin
