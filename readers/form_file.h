// Form files and their form text: the conversion of a binary form file into the lines the
// generator reads, and the recognition of the kinds of form file people have.
//
// Three kinds of form file convert to the same form text:
//   - a binary form file: a 16-bit resource header (0xFF, resource type 10, a name ended by a
//     0 byte, flags and size), then the component stream;
//   - a bare component stream, as forms taken from an executable's resources are: "TPF0", then
//     the form's object record;
//   - a text form, as the IDEs write it ("object Form1: TForm1" ... "end"); see
//     text_form_parser.h. Its values are written exactly as the binary form of the same values.
//
// The form text's lines are those of form_text_writer.h. Class and object names, property paths,
// identifier values and set members must be names (identifiers.h), so that nothing but a name
// stands where the generator expects one; a file with anything else there fails.
//
// Errors say why and where: "offset 1234: ..." in a binary file or component stream (counted from
// the file's first byte), "line 12, column 5: ..." in a text form.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>
#include <string_view>

#include "support/errors.h"
#include "readers/page_reading.h"
#include "readers/text_form_parser.h"

namespace quarlin {

class FormSink;

// A file that is not a form file, or is damaged; the message says why and where (the offset
// in a binary file, the line in a text one).
class EFormFileError : public QuarlinError {
 public:
  using QuarlinError::QuarlinError;
};

// Converts a binary form file (the resource header, then the "TPF0" component stream) read
// from `input` into its form text, every line ended by CR LF, written to `output`. Fails with
// EFormFileError on anything else, and on damaged data; the lines written before a failure stay
// in `output`. EReadError or EWriteError when a stream fails.
void FormFileToText(std::istream& input, std::ostream& output);

enum class FormFileKind {
  Binary,           // begins with 0xFF, the resource header's type marker
  ComponentStream,  // begins with "TPF0"
  Text,             // after an optional UTF-8 byte-order mark and blanks: object, inherited or inline
  Unknown,
};

// The kind of form file that `bytes` (the file, or at least its first few hundred bytes) begin.
// Only the beginning is looked at: a file of a known kind may still fail to convert.
FormFileKind DetectFormFileKind(std::string_view bytes);

// What a conversion found out about a form file beside its form text: the page its 8-bit strings
// are in, which travels with the form text to the writers, and what the front ends are to tell the
// user.
struct FormFileNotes {
  // Which code page the form's 8-bit text was read in, and why (page_reading.h): the page of the
  // form text's 8-bit strings, which the compilable output and every view of the text take.
  PageReading reading;
};

// What the user is to hear of `notes` (ReadingNote), "the form text is not UTF-8; it was read
// as Windows-1252", for a front end to follow with how its user names another code page; empty
// for nothing.
std::string NotesText(const FormFileNotes& notes);

// The form text of a form file of any of the three kinds, every line ended by CR LF: what
// LoadDFM puts into its temporary form text. `options.codePage` decides how a text form's
// non-ASCII text is read; the 8-bit strings of binary forms are written with their bytes as they
// are. EFormFileError, with why and where, for a file that is not a form file or is damaged.
// `notes`, where given, receive what the user should hear about the reading.
std::string ConvertFormFile(std::string_view bytes, const TextFormOptions& options = {},
                            FormFileNotes* notes = nullptr);

// The same, appending to `text`. On failure `text` keeps the lines completed before it (whole
// lines only), and the error is thrown on.
void ConvertFormFile(std::string_view bytes, std::string& text, const TextFormOptions& options,
                     FormFileNotes* notes = nullptr);

// The same in parts whose texts joined in order are the form text, each but the last ending with a
// line's end: a large text form read on options.threads threads comes in the parts they read
// (ParseTextFormInParts), any other form in one.
std::vector<std::string> ConvertFormFileInParts(std::string_view bytes, const TextFormOptions& options,
                                                FormFileNotes* notes = nullptr);

}  // namespace quarlin
