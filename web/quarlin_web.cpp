// The core as the web page's worker calls it: a form file's bytes in, what `quarlin convert` or
// `quarlin text` would write for it out, with the warnings it would print and its message on a
// failure; with the form text, the picture `quarlin preview` draws of it, and where each
// component stands in the form text and in the code, so that the page can tie the picture to
// its panes. The run is the core's one entry (ConvertForm), as the command line runs it; only its
// questions are answered otherwise: from the answers the page has collected, and at the first question it has
// no answer for, the run stops and hands the question back, so that the page can ask the user
// and run it again with one more answer.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "conversion/convert_form.h"
#include "files/file_access.h"
#include "generator/component_classes.h"
#include "generator/generator.h"
#include "generator/pas_file.h"
#include "model/component_lines.h"
#include "model/form_model.h"
#include "preview/form_layout.h"
#include "preview/form_svg.h"
#include "readers/code_pages.h"
#include "readers/form_file.h"
#include "support/line_list.h"

namespace quarlin::web {

namespace {

using emscripten::val;

// The folder of the in-memory file system a run's files lie in, the form's companion Pascal
// file among them; emptied at each run, so that no file of an earlier form is found.
constexpr char kRunFolder[] = "/form";

// Thrown through the core at a question the page has no answer for yet.
struct Unanswered {
  std::string question;
};

// The questions of a run: the include questions answered from the page's list in the order
// they are asked, with the answers for all the rest kept as the desktop app keeps them; the
// missing companion file answered as the command line answers it, with a warning.
class PagePrompts final : public Prompts {
 public:
  PagePrompts(std::vector<Answer> answers, std::ostream& warnings)
      : answers_(std::move(answers)), warnings_(warnings) {}

  Answer Ask(const Message& message) override {
    if (message.buttons != Buttons::OkCancelRest) {
      if (message.kind == MessageKind::Error) warnings_ << NoCompanionWarning({}, message);
      return Answer::Cancel;
    }
    return rest_.Ask(message, [&] {
      if (next_ == answers_.size()) throw Unanswered{message.text};
      asked_.push_back(message.text);
      return answers_[next_++];
    });
  }
  std::string ChooseCompanionFile() override { return {}; }
  void RunStarting() override { rest_.Forget(); }

  const std::vector<std::string>& Asked() const { return asked_; }

 private:
  std::vector<Answer> answers_;
  std::size_t next_ = 0;
  std::vector<std::string> asked_;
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
  std::filesystem::create_directory(kRunFolder);
  std::filesystem::current_path(kRunFolder);
  const val uses = request["uses"];
  if (uses.isUndefined() || uses.isNull()) return;
  const std::string bytes = uses["bytes"].as<std::string>();
  std::ofstream file(FileNamePart(uses["name"].as<std::string>()), std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The settings a request stands for: those of `quarlin convert FORM -o NAME.pas` with its
// options (or of `quarlin text FORM`), for the form `name`.
Settings SettingsOf(const val& request, bool convert, const std::string& name) {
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
  const std::size_t dot = name.rfind('.');
  settings.namedUnit = true;
  settings.unitFile = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".pas";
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
    table->Add(classes["text"].as<std::string>(), FileNamePart(classes["name"].as<std::string>()));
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

// The message of a failure as the command line prints it.
std::string FailureMessage(const std::string& form) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "quarlin: Out of memory";
  } catch (const EFormFileError& e) {
    return "quarlin: " + form + ": " + e.what();
  } catch (const std::exception& e) {
    return std::string("quarlin: ") + e.what();
  }
}

// {ok, output, notices, warnings, error}: with ok, output holds the bytes `quarlin` writes;
// notices are what the user should hear about the form, and warnings the lines the command line
// prints for them. Without ok, error holds the message.
val Result() {
  val result = val::object();
  result.set("ok", false);
  result.set("notices", val::array());
  result.set("warnings", std::string());
  return result;
}

// The picture of the form text `lines` as `quarlin preview` draws it (picture: its bytes), and
// where each component stands in the text (lines: {spans, parents, owners}: each component's
// first and last line in pairs, its parent, and for each line the innermost component holding
// it, -1 for none). A text the picture cannot be drawn of has pictureError in their place.
void AddPicture(val& result, const LineList& lines, const std::string& name) {
  try {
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
    result.set("pictureError", FailureMessage(name));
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

// What `quarlin text FORM` writes.
val Text(std::string form, const val& request) {
  val result = Result();
  const std::string name = FormName(request);
  try {
    std::ostringstream unasked;  // reading the form text asks nothing
    PagePrompts prompts({}, unasked);
    const Conversion conversion = ConvertForm(FileBytes(std::move(form)), SettingsOf(request, false, name), Disk(), prompts);
    result.set("output", Bytes(BytesOf(conversion.formText.lines)));
    result.set("notices", Strings(conversion.notices));
    result.set("warnings", conversion.warnings);
    result.set("ok", true);
    AddPicture(result, conversion.formText.lines, name);
  } catch (...) {
    result.set("error", FailureMessage(name));
  }
  return result;
}

// What `quarlin convert FORM -o NAME.pas` writes with the request's options; request.answers are
// the answers to its questions so far ("yes", "no", "all", "none"). A run that meets a question
// beyond them ends with that question (and ok false, no error).
val Convert(std::string form, const val& request) {
  val result = Result();
  const std::string name = FormName(request);
  std::vector<Answer> answers;
  if (const val given = request["answers"]; !given.isUndefined() && !given.isNull())
    for (const auto& answer : emscripten::vecFromJSArray<std::string>(given)) answers.push_back(AnswerOf(answer));
  std::ostringstream warnings;
  PagePrompts prompts(std::move(answers), warnings);
  try {
    PrepareFolder(request);
    const Conversion conversion = ConvertForm(FileBytes(std::move(form)), SettingsOf(request, true, name), Disk(), prompts);
    warnings << conversion.warnings;
    AddBlocks(result, conversion.formText.lines, conversion.code);
    result.set("output", Bytes(BytesOf(conversion.code)));
    std::vector<std::string> notices;
    if (conversion.ancestorParts) notices.emplace_back(kAncestorPartsNotice);
    notices.insert(notices.end(), conversion.notices.begin(), conversion.notices.end());
    result.set("notices", Strings(notices));
    result.set("components", conversion.components);
    result.set("ok", true);
  } catch (const Unanswered& unanswered) {
    result.set("question", unanswered.question);
  } catch (...) {
    result.set("error", FailureMessage(name));
  }
  result.set("asked", Strings(prompts.Asked()));
  result.set("warnings", warnings.str());
  return result;
}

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
}

}  // namespace quarlin::web
