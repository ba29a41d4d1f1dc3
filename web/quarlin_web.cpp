// The core as the web page's worker calls it: a form file's bytes in, what `quarlin convert` or
// `quarlin text` would write for it out, with what it would print on standard error, and the same
// notices and failures told in the page's own words (its menus in place of the command line's
// options); with the form text, the picture `quarlin preview` draws of it, and where each
// component stands in the form text and in the code, so that the page can tie the picture to
// its panes. The run is the core's one entry (ConvertForm), as the command line runs it; only its
// questions are answered otherwise: from the answers the page has collected, and at the first question it has
// no answer for, the run stops and hands the question back, so that the page can ask the user
// and run it again with one more answer.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "conversion/convert_form.h"
#include "files/file_access.h"
#include "files/file_system.h"
#include "generator/component_classes.h"
#include "generator/generator.h"
#include "generator/pas_file.h"
#include "model/component_lines.h"
#include "model/form_model.h"
#include "preview/form_layout.h"
#include "preview/form_svg.h"
#include "readers/code_pages.h"
#include "readers/form_file.h"
#include "readers/shown_text.h"
#include "support/line_list.h"

namespace quarlin::web {

namespace {

using emscripten::val;

// The folder of the in-memory file system a run's files lie in, the form's companion Pascal
// file among them; emptied at each run, so that no file of an earlier form is found.
constexpr char kRunFolder[] = "/form";

// Thrown through the core at a question the page has no answer for yet, with the line of the form
// text it is about (-1 for none).
struct Unanswered {
  std::string question;
  int formLine = -1;
};

// A classes file the page was given that cannot be read, with the table's message.
struct ClassesFileError {
  std::string message;
};

// The questions of a run: the include questions answered from the page's list in the order
// they are asked, with the answers for all the rest kept as the desktop app keeps them; the
// missing companion file answered as the command line answers it, with a warning.
class PagePrompts final : public Prompts {
 public:
  PagePrompts(std::vector<Answer> answers, std::ostream& warnings)
      : answers_(std::move(answers)), warnings_(warnings) {}

  Answer Ask(const Message& message) override {
    // The only error box is a missing companion file: the command line's words go to its
    // warnings, and the page names the file in its own.
    const std::string notFound = questions::FileNotFound("").text;
    if (message.kind == MessageKind::Error && message.text.starts_with(notFound))
      missingCompanion_ = FileNamePart(message.text.substr(notFound.size()));
    if (message.buttons != Buttons::OkCancelRest) {
      if (message.kind == MessageKind::Error) warnings_ << NoCompanionWarning({}, message);
      return Answer::Cancel;
    }
    return rest_.Ask(message, [&] {
      if (next_ == answers_.size()) throw Unanswered{message.text, message.formLine};
      asked_.push_back(message.text);
      return answers_[next_++];
    });
  }
  std::string ChooseCompanionFile() override { return {}; }
  void RunStarting() override { rest_.Forget(); }

  const std::vector<std::string>& Asked() const { return asked_; }
  // The companion file the unit looked for and did not find; empty when it found one.
  const std::string& MissingCompanion() const { return missingCompanion_; }

 private:
  std::vector<Answer> answers_;
  std::size_t next_ = 0;
  std::vector<std::string> asked_;
  std::string missingCompanion_;
  std::ostream& warnings_;
  RestOfRun rest_;
};

std::string Field(const val& value, const char* field, std::string fallback = {}) {
  const val v = value[field];
  return v.isUndefined() || v.isNull() ? fallback : v.as<std::string>();
}

bool Flag(const val& value, const char* field, bool fallback) {
  const val v = value[field];
  return v.isUndefined() || v.isNull() ? fallback : v.as<bool>();
}

Inclusion InclusionOf(const std::string& name) {
  if (name == "omit") return Inclusion::Omit;
  if (name == "ask") return Inclusion::Ask;
  return Inclusion::Include;
}

Answer AnswerOf(const std::string& name) {
  if (name == "yes") return Answer::Ok;
  if (name == "all") return Answer::OkToRest;
  if (name == "none") return Answer::CancelToRest;
  return Answer::Cancel;
}

// A copy of `bytes` in the page's memory.
val Bytes(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), data));
}

// A copy of `numbers` in the page's memory, as an Int32Array.
val Ints(const std::vector<int>& numbers) {
  return val::global("Int32Array").new_(emscripten::typed_memory_view(numbers.size(), numbers.data()));
}

val Strings(const std::vector<std::string>& texts) {
  val array = val::array();
  for (const auto& text : texts) array.call<void>("push", val(text));
  return array;
}

// The name a form goes by: its file's name, as the page was given it.
std::string FormName(const val& request) {
  std::string name = FileNamePart(Field(request, "name"));
  return name.empty() || name == "." || name == ".." ? std::string("form.dfm") : name;
}

// A fresh run folder, made the current one, with the files the page gave: {name, bytes}.
void PrepareFolder(const val& request) {
  std::error_code ignored;
  std::filesystem::remove_all(kRunFolder, ignored);
  Disk().MakeFolders(kRunFolder);
  std::filesystem::current_path(kRunFolder);
  const val uses = request["uses"];
  if (uses.isUndefined() || uses.isNull()) return;
  // Written as the core writes any file, so that a name such as ".." is refused as it would be.
  const std::unique_ptr<OutputFile> file = Disk().Replace(FileNamePart(uses["name"].as<std::string>()), false);
  file->Write(uses["bytes"].as<std::string>());
  file->Commit();
}

// The settings a request stands for: those of `quarlin convert FORM -o FILE` with its options (or
// of `quarlin text FORM`), for the form `name`; a unit's FILE named as its unit.
Settings SettingsOf(const val& request, bool convert, const std::string& name, const std::string& output = {}) {
  Settings settings;
  settings.formFilePath = name;
  const std::string codePage = Field(request, "codePage");
  if (!codePage.empty()) {
    settings.reading.codePage = FindCodePage(codePage);
    if (settings.reading.codePage == nullptr) throw QuarlinError("unknown code page '" + codePage + "'");
  }
  if (!convert) {
    settings.product = Product::FormText;
    return settings;
  }
  // The form text stays beside the code: it tells where the with-blocks stand in the code.
  settings.product = Product::Both;
  settings.mode = Flag(request, "unit", false) ? Mode::Unit : Mode::Procedure;
  settings.namedUnit = true;
  // The unit is named as the file its name would match (Names tells the page which).
  settings.unitFile = settings.mode == Mode::Unit ? MatchingUnitFileName(output) : output;
  settings.strings = InclusionOf(Field(request, "strings", "include"));
  settings.binary = InclusionOf(Field(request, "binary", "include"));
  settings.events = Field(request, "events", "comment") == "assign" ? Events::Assign : Events::Comment;
  settings.textHeight = Field(request, "textHeight", "omit") == "comment" ? TextHeight::Comment : TextHeight::Omit;
  settings.showModal = Flag(request, "showModal", true);
  settings.freeForm = Flag(request, "freeForm", true);
  settings.compilable = Flag(request, "compilable", false);
  const val label = request["label"];
  if (!label.isUndefined() && !label.isNull()) settings.label = label.as<std::string>();
  const val uses = request["uses"];
  if (!uses.isUndefined() && !uses.isNull()) settings.usesFile = FileNamePart(uses["name"].as<std::string>());
  const val classes = request["classes"];
  if (!classes.isUndefined() && !classes.isNull()) {
    auto table = std::make_shared<ComponentClasses>();
    try {
      table->Add(classes["text"].as<std::string>(), FileNamePart(classes["name"].as<std::string>()));
    } catch (const std::exception& e) {
      throw ClassesFileError{e.what()};
    }
    settings.classes = std::move(table);
  }
  return settings;
}

// The bytes of `lines` as a file holds them, each followed by CR LF.
std::string BytesOf(const LineList& lines) {
  std::string bytes;
  bytes.reserve(lines.CharacterCount() + 2 * static_cast<std::size_t>(lines.Count()));
  WriteLines(lines, [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

// A notice in the page's words: a hint at a command-line option, "(--codepage names another)",
// becomes the menu that does the same, and no other option is named.
std::string InPageWords(const std::string& notice) {
  const std::size_t open = notice.rfind(" (");
  if (open == std::string::npos || !notice.ends_with(")") || notice.find("--", open) == std::string::npos) return notice;
  std::string told = notice.substr(0, open);
  if (notice.find("--codepage", open) != std::string::npos)
    told += "; if its text looks wrong, choose its code page in Options › Code Page";
  return told;
}

// A failure as the command line prints it (`commandLine`) and as the page tells it (`page`).
struct Failure {
  std::string commandLine;
  std::string page;
};

// The failure being handled, of the form `form` read in the code page the user chose, if any.
Failure CurrentFailure(const std::string& form, bool codePageChosen) {
  try {
    throw;
  } catch (const ClassesFileError& e) {
    return {"quarlin: " + e.message,
            "The classes file chosen in Options › Files cannot be used: " + e.message +
                ". Choose another, or Forget it to use the standard classes."};
  } catch (const std::bad_alloc&) {
    return {"quarlin: Out of memory", form + " is too large for the memory this browser gives the page."};
  } catch (const EFormFileError& e) {
    std::string page = form + " cannot be read: " + e.what() + ".";
    if (codePageChosen) page += " Another code page in Options › Code Page, or Automatic, may read it.";
    return {"quarlin: " + form + ": " + e.what(), page};
  } catch (const std::exception& e) {
    return {std::string("quarlin: ") + e.what(), InPageWords(e.what()) + "."};
  }
}

// The failure of the current run in `result`: what the command line prints on standard error
// after its warnings, and the page's words.
void SetFailure(val& result, const Failure& failure, const std::string& warnings) {
  result.set("stderr", warnings + failure.commandLine + "\n");
  result.set("error", failure.page);
}

// Notices in the page's words.
val PageNotices(const std::vector<std::string>& notices) {
  val list = val::array();
  for (const auto& notice : notices) list.call<void>("push", val(InPageWords(notice)));
  return list;
}

// {ok, output, characters, notices, stderr, error}: with ok, output holds the bytes `quarlin`
// writes, and characters (where they differ) what the panes show of them; notices are what the
// user should hear about the form, in the page's words, and stderr what the command line prints
// on standard error, in its own. Without ok, error holds the page's message.
val Result() {
  val result = val::object();
  result.set("ok", false);
  result.set("notices", val::array());
  result.set("stderr", std::string());
  return result;
}

// The picture of the form text `text` as `quarlin preview` draws it (picture: its bytes), and
// where each component stands in the text (lines: {spans, parents, owners}: each component's
// first and last line in pairs, its parent, and for each line the innermost component holding
// it, -1 for none). A text the picture cannot be drawn of has pictureError in their place.
void AddPicture(val& result, std::string text, const std::string& name) {
  try {
    LineList lines;
    lines.AssignText(std::move(text));
    const FormModel model(lines);
    result.set("picture", Bytes(FormSvg(LayOutForm(model), name)));
    const int count = static_cast<int>(model.Components().size());
    std::vector<int> spans, parents;
    spans.reserve(2 * static_cast<std::size_t>(count));
    parents.reserve(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
      const LineSpan span = FormTextLinesOf(model, c);
      spans.push_back(span.first);
      spans.push_back(span.last);
      parents.push_back(model.Components()[static_cast<std::size_t>(c)].parent);
    }
    std::vector<int> owners(static_cast<std::size_t>(model.LineCount()));
    for (int line = 0; line < model.LineCount(); ++line) owners[static_cast<std::size_t>(line)] = ComponentAtFormLine(model, line);
    val where = val::object();
    where.set("spans", Ints(spans));
    where.set("parents", Ints(parents));
    where.set("owners", Ints(owners));
    result.set("lines", where);
  } catch (...) {
    result.set("pictureError", CurrentFailure(name, false).page);
  }
}

// Where each component's with-block stands in the code generated from the form text `lines`
// (blocks: {spans, owners}: each component's first and last line in pairs, -1 for none, and for
// each line of the code the component whose block holds it, -1 for none).
void AddBlocks(val& result, const LineList& lines, const LineList& code) {
  try {
    const FormModel model(lines);
    const WithBlockIndex index(model, code);
    const int count = static_cast<int>(model.Components().size());
    std::vector<int> spans;
    spans.reserve(2 * static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
      const LineSpan span = index.BlockOf(c);
      spans.push_back(span.first);
      spans.push_back(span.last);
    }
    std::vector<int> owners(static_cast<std::size_t>(code.Count()));
    for (int line = 0; line < code.Count(); ++line) owners[static_cast<std::size_t>(line)] = index.ComponentAtLine(line);
    val blocks = val::object();
    blocks.set("spans", Ints(spans));
    blocks.set("owners", Ints(owners));
    result.set("blocks", blocks);
  } catch (...) {
  }
}

// The characters of `bytes` (form text, or code written from it) in the code page the form was
// read in, as the panes show them (shown_text.h): characters, where they differ from the bytes.
// What AddPicture is to draw from.
std::string AddCharacters(val& result, std::string_view bytes, const CodePage* page) {
  std::string shown = ShowText(std::string(bytes), page != nullptr ? *page : Windows1252());
  if (shown != bytes) result.set("characters", Bytes(shown));
  return shown;
}

// What a damaged form can still show of itself: the text of a text form up to the line its
// message names (shown, with failedLine the index of that line in it), or the form text read
// before the fault of a binary one (failedLine one past its last line); nothing of a file that is
// no form file.
void AddDamage(val& result, std::string_view form, const Settings& settings, const std::string& message) {
  const FormFileKind kind = DetectFormFileKind(form);
  if (kind == FormFileKind::Unknown) return;
  if (kind == FormFileKind::Text) {
    // "line 12, column 5: ..."
    if (!message.starts_with("line ")) return;
    const long line = std::strtol(message.c_str() + 5, nullptr, 10);
    if (line < 1) return;
    std::size_t end = 0;
    for (long k = 0; k < line && end != std::string_view::npos; ++k) {
      end = form.find('\n', end);
      if (end != std::string_view::npos) ++end;
    }
    result.set("shown", Bytes(form.substr(0, end)));
    result.set("failedLine", static_cast<int>(line - 1));
    return;
  }
  std::string text;
  try {
    ConvertFormFile(form, text, settings.reading);
  } catch (...) {
  }
  result.set("shown", Bytes(text));
  result.set("failedLine", static_cast<int>(std::count(text.begin(), text.end(), '\n')));
}

// What `quarlin text FORM` writes.
val Text(std::string form, const val& request) {
  val result = Result();
  const std::string name = FormName(request);
  Settings settings;
  try {
    settings = SettingsOf(request, false, name);
    std::ostringstream unasked;  // reading the form text asks nothing
    PagePrompts prompts({}, unasked);
    const Conversion conversion = ConvertForm(FileBytes(std::string(form)), settings, Disk(), prompts);
    const std::string text = BytesOf(conversion.formText.lines);
    result.set("output", Bytes(text));
    result.set("notices", PageNotices(conversion.notices));
    result.set("stderr", conversion.warnings);
    result.set("ok", true);
    AddPicture(result, AddCharacters(result, text, conversion.formText.page), name);
  } catch (const EFormFileError& e) {
    SetFailure(result, CurrentFailure(name, settings.reading.codePage != nullptr), "");
    AddDamage(result, form, settings, e.what());
  } catch (...) {
    SetFailure(result, CurrentFailure(name, settings.reading.codePage != nullptr), "");
  }
  return result;
}

// The name of a form's code on its way to the user's disk, and the unit's name it gives: the
// batch's NAME_rt.pas beside NAME.dfm, since NAME.pas is the form's own hand-written unit.
// request.file is a name the user typed instead. {file, unit, matching}: matching, the name of a
// file the unit's name matches, where `file` is not one.
val Names(const val& request) {
  std::string file = Field(request, "file");
  if (file.empty()) file = ResultFileName(FormName(request), true);
  // Delphi and Free Pascal want the unit's name to be its file's, and a Pascal identifier: where
  // the file's name makes none, the file that would match is named (unit_names.h).
  const std::string matching = MatchingUnitFileName(file);
  val names = val::object();
  names.set("file", file);
  names.set("unit", UnitNameForPath(matching));
  if (matching != FileNamePart(file)) names.set("matching", matching);
  return names;
}

// What `quarlin convert FORM -o FILE` writes with the request's options, FILE being
// request.output (Names() where there is none); request.answers are the answers to its questions
// so far ("yes", "no", "all", "none"). A run that meets a question beyond them ends with that
// question and the line of the form text it is about, questionLine (and ok false, no error).
val Convert(std::string form, const val& request) {
  val result = Result();
  const std::string name = FormName(request);
  std::vector<Answer> answers;
  if (const val given = request["answers"]; !given.isUndefined() && !given.isNull())
    for (const auto& answer : emscripten::vecFromJSArray<std::string>(given)) answers.push_back(AnswerOf(answer));
  std::ostringstream warnings;
  PagePrompts prompts(std::move(answers), warnings);
  bool codePageChosen = false;
  try {
    PrepareFolder(request);
    std::string output = FileNamePart(Field(request, "output"));
    if (output.empty()) output = Names(request)["file"].as<std::string>();
    const Settings settings = SettingsOf(request, true, name, output);
    codePageChosen = settings.reading.codePage != nullptr;
    const Conversion conversion = ConvertForm(FileBytes(std::move(form)), settings, Disk(), prompts);
    warnings << conversion.warnings;
    AddBlocks(result, conversion.formText.lines, conversion.code);
    const std::string bytes = BytesOf(conversion.code);
    result.set("output", Bytes(bytes));
    AddCharacters(result, bytes, conversion.formText.page);
    std::vector<std::string> notices;
    if (conversion.ancestorParts) notices.emplace_back(kAncestorPartsNotice);
    notices.insert(notices.end(), conversion.notices.begin(), conversion.notices.end());
    val told = PageNotices(notices);
    if (const std::string& missing = prompts.MissingCompanion(); !missing.empty())
      told.call<void>("push", val(missing + " was not given with the form, so the unit has no uses clause: drop " + missing +
                                  " on the page beside the form, or choose it in Options › Files"));
    result.set("notices", told);
    result.set("components", conversion.components);
    result.set("ok", true);
    result.set("stderr", warnings.str());
  } catch (const Unanswered& unanswered) {
    result.set("question", unanswered.question);
    result.set("questionLine", unanswered.formLine);
    result.set("stderr", warnings.str());
  } catch (...) {
    SetFailure(result, CurrentFailure(name, codePageChosen), warnings.str());
  }
  result.set("asked", Strings(prompts.Asked()));
  return result;
}

// The program's version, as `quarlin --version` tells it.
std::string Version() { return QUARLIN_VERSION; }

// The code pages of the Options menu: {name, title, script}, Automatic's first choice (UTF-8)
// left out, as the desktop app leaves it out.
val CodePageList() {
  val list = val::array();
  for (const CodePage* page : CodePages()) {
    if (IsUtf8(*page)) continue;
    val entry = val::object();
    entry.set("name", std::string(page->name));
    entry.set("title", std::string(page->title));
    entry.set("script", std::string(page->script));
    list.call<void>("push", entry);
  }
  return list;
}

}  // namespace

EMSCRIPTEN_BINDINGS(quarlin) {
  emscripten::function("convert", &Convert);
  emscripten::function("text", &Text);
  emscripten::function("codePages", &CodePageList);
  emscripten::function("names", &Names);
  emscripten::function("version", &Version);
}

}  // namespace quarlin::web
