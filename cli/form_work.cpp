#include "cli/form_work.h"

#include <chrono>
#include <new>
#include <ostream>
#include <vector>

#include "batch/console.h"
#include "batch/output_file.h"
#include "cli/form_input.h"
#include "conversion/convert_form.h"
#include "cli/own_outputs.h"
#include "files/file_access.h"
#include "preview/form_layout.h"
#include "preview/form_svg.h"
#include "readers/shown_text.h"
#include "support/errors.h"
#include "support/line_list.h"
#include "support/parallel.h"

namespace quarlin::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Whether the regular file at `path` holds exactly `text`.
bool SameContent(const FileSystem& files, const std::string& path, const ResultText& text) {
  const FileStatus status = files.Status(path);
  if (status.kind != FileKind::Regular || status.size != text.Size()) return false;
  try {
    return text.Same(files.ReadFile(path, text.Size()));
  } catch (const std::exception&) {
    return false;
  }
}

bool Absent(FileKind kind) { return kind == FileKind::Missing || kind == FileKind::Broken; }

// Why the file at the output's place, of `kind`, is not to be replaced, or nothing: it is not a
// regular file, or quarlin did not write it and --force was not given.
std::string LeftAsItIs(const FileSystem& files, const std::string& output, FileKind kind, const CommandLine& command,
                       bool preview = false) {
  if (Absent(kind)) return {};
  const std::string left = preview ? "it is left as it is and the form is not drawn" : "it is left as it is";
  if (kind != FileKind::Regular) return output + " is not a regular file; " + left;
  if (command.force) return {};
  const std::string head = files.ReadHead(output, kOwnOutputHead);
  if (preview ? IsQuarlinPreview(head) : IsQuarlinOutput(head, command.command == "text")) return {};
  return output + " exists and was not written by quarlin; " + left + " (--force replaces it)";
}

void Failed(Outcome& outcome) {
  ReportRecord& r = outcome.record;
  r.status = FormStatus::Failed;
  outcome.failure = std::current_exception();
  try {
    throw;
  } catch (const std::bad_alloc&) {
    r.message = "Out of memory";
  } catch (const std::exception& e) {
    r.message = e.what();
  }
}

}  // namespace

Outcome WorkOnForm(const BatchItem& item, const FormWork& work, Prompts& prompts, std::ostream& warnings) {
  const CommandLine& command = work.command;
  const bool chosen = work.place == OutputPlace::Chosen;
  const bool fromStdin = item.input == "-";
  const bool toStdout = !chosen && IsStandardOutput(item.output);
  Outcome outcome;
  auto& r = outcome.record;
  r.path = item.input;
  r.output = item.output;
  const auto start = Clock::now();
  try {
    if (!item.error.empty()) throw QuarlinError(item.error);
    // What stands at the output's place; where nothing did, the result cannot be there already.
    const FileKind atOutput = chosen ? work.files.Status(item.output).kind : FileKind::Missing;
    if (chosen)
      if (const std::string reason = LeftAsItIs(work.files, item.output, atOutput, command); !reason.empty())
        throw QuarlinError(reason);
    // A picture that is not quarlin's at its place is left as it is, and the form is not drawn;
    // its code is written all the same.
    bool preview = chosen && !item.preview.empty();
    const FileKind atPreview = preview ? work.files.Status(item.preview).kind : FileKind::Missing;
    if (preview)
      if (const std::string reason = LeftAsItIs(work.files, item.preview, atPreview, command, true); !reason.empty()) {
        warnings << "quarlin: warning: " << Shown(reason) << "\n";
        preview = false;
      }
    FileBytes form = fromStdin ? FileBytes(ReadFormFile(*work.standardInput, command))
                               : ReadFormFile(item.input, command, work.files, work.settings.reading.threads,
                                              item.walked ? PathFrom::Run : PathFrom::User);
    r.bytesIn = form.size();
    Settings settings = work.settings;
    settings.formFilePath = fromStdin ? std::string() : item.input;
    settings.namedUnit = true;
    settings.unitFile = toStdout ? std::string() : item.output;
    const bool formTextOnly = command.command == "text";
    settings.product = formTextOnly ? Product::FormText : preview ? Product::Both : Product::Code;
    if (!formTextOnly && settings.mode == Mode::Unit && fromStdin && settings.usesFile.empty())
      warnings << "quarlin: warning: the form comes from standard input, so there is no Pascal file beside "
                  "it; the unit has no uses clause (name one with --uses)\n";
    Conversion conversion = ConvertForm(std::move(form), settings, work.files, prompts);
    // Warnings name the form by its file, or as standard input, as a terminal may show them.
    warnings << ShownLines(ConversionWarnings(conversion, Shown(fromStdin ? std::string("standard input") : item.input)));
    r.components = conversion.components;
    ResultText picture;
    if (preview) {
      // Drawn from the characters the form text shows, in the page it was read in.
      LineList shown;
      const LineList& lines = conversion.formText.lines;
      picture = ResultText(FormSvg(LayOutForm(ShowLines(lines, *conversion.formText.page, shown) ? shown : lines),
                                   FileNamePart(item.input)));
    }
    ResultText text(std::move(formTextOnly ? conversion.formText.lines : conversion.code));
    conversion.formText.lines.Clear();  // not beside the result while that is written
    r.bytesOut = text.Size();
    if (!chosen) {
      outcome.text = std::move(text);
    } else if (Absent(atOutput) || !SameContent(work.files, item.output, text)) {
      // An output that already holds exactly this is left alone, so that its time stamp tells
      // build tools that nothing changed.
      outcome.writer = work.files.Replace(item.output, false);
      text.WriteTo([&](std::string_view piece) { outcome.writer->Write(piece); });
      outcome.writer->Finish();
    }
    if (preview && (Absent(atPreview) || !SameContent(work.files, item.preview, picture))) {
      outcome.previewWriter = work.files.Replace(item.preview, false);
      picture.WriteTo([&](std::string_view piece) { outcome.previewWriter->Write(piece); });
      outcome.previewWriter->Finish();
    }
    r.status = FormStatus::Converted;
  } catch (...) {
    Failed(outcome);
    outcome.writer.reset();  // removes what it wrote
    outcome.previewWriter.reset();
  }
  r.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return outcome;
}

void CommitForm(Outcome& outcome, OutputPlace place, Console& console) {
  try {
    if (place == OutputPlace::Named) WriteOutputFile(outcome.record.output, outcome.text, console);
    else if (outcome.writer) outcome.writer->Commit();
    if (outcome.previewWriter) outcome.previewWriter->Commit();
  } catch (...) {
    Failed(outcome);
  }
  outcome.writer.reset();  // done with; a failed one removes what it wrote
  outcome.previewWriter.reset();
  outcome.text = ResultText();
}

}  // namespace quarlin::cli
