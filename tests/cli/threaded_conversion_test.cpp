// A large form's conversion on several threads (the text form read in parts, the lines of each
// part found apart, the body written in parts) gives what one thread gives, byte for
// byte. With the threshold at 0 every corpus form takes that path, under each set of options
// whose output must not change.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/arguments.h"
#include "cli/terminal_prompts.h"
#include "conversion/convert_form.h"
#include "files/file_access.h"
#include "generator/default_writer.h"
#include "generator/body_parts.h"
#include "readers/form_file.h"
#include "readers/text_form_parser.h"
#include "support/parallel.h"
#include "corpus_files.h"
#include "scripted_prompts.h"

namespace quarlin::testing {
namespace {

// The option sets of the recorded corpus outputs.
const std::vector<std::vector<std::string>> kOptionSets = {
    {"--strings", "include"},
    {"--unit"},
    {"--compilable"},
    {"--strings", "omit"},
    {"--binary", "omit"},
    {"--unit", "--compilable"},
    {"--events", "assign", "--textheight", "comment", "--no-showmodal", "--no-free"},
    {"--compilable", "--strings", "omit", "--binary", "omit"},
};

struct Converted {
  std::vector<std::string> lines, notices;
  int components = 0;
  bool ancestorParts = false;
  std::string error;
  bool operator==(const Converted&) const = default;
};

Converted Convert(const std::string& form, const std::string& path, const std::vector<std::string>& options,
                  unsigned threads) {
  std::vector<std::string> args{"convert", path, "-o", "-"};
  args.insert(args.end(), options.begin(), options.end());
  cli::CommandLine command = cli::ParseCommandLine(args);
  cli::LoadComponentClasses(command);
  std::ostringstream told;
  cli::TerminalPrompts prompts(nullptr, told);
  Converted result;
  try {
    Settings settings = command.settings;
    settings.formFilePath = path;
    settings.namedUnit = true;
    settings.reading.threads = threads;
    Conversion conversion = ConvertForm(FileBytes(std::string(form)), settings, Disk(), prompts);
    result.lines = conversion.code.ToVector();
    result.notices = conversion.notices;
    result.components = conversion.components;
    result.ancestorParts = conversion.ancestorParts;
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  result.notices.push_back(told.str());
  return result;
}

class Threaded : public ::testing::Test {
 protected:
  void SetUp() override { SetParallelThreshold(0); }
  void TearDown() override { SetParallelThreshold(kUsual); }
  const std::size_t kUsual = ParallelThreshold();
};

TEST_F(Threaded, EveryCorpusFormUnderEveryOptionSetComesOutAsOnOneThread) {
  const std::vector<std::string> forms = CorpusFormNames();
  if (forms.empty()) GTEST_SKIP() << "no corpus at " << QUARLIN_CORPUS;
  int textForms = 0, readInParts = 0, writtenInParts = 0;
  for (const std::string& name : forms) {
    const std::string path = CorpusPath(name);
    const std::string form = ReadWholeFile(path);
    for (const auto& options : kOptionSets)
      for (const unsigned threads : {2u, 5u})
        ASSERT_EQ(Convert(form, path, options, threads), Convert(form, path, options, 1))
            << path << " on " << threads << " threads, options " << ::testing::PrintToString(options);

    // The threaded paths were taken, not left to one thread: most forms cut.
    if (DetectFormFileKind(form) == FormFileKind::Text) {
      ++textForms;
      std::vector<std::string> parts;
      readInParts += ParseTextFormInParts(form, parts, ChooseTextReading(form, nullptr), 4);
    }
    LineList text;
    try {
      text.AssignText(ConvertFormFile(form));
    } catch (const std::exception&) {
      continue;
    }
    const FormModel model(text);
    LineList output;
    Sections sections(output);
    RunRecord record;
    const Settings settings;
    ScriptedPrompts prompts;
    writtenInParts += WriteBodyInParts(
        model, settings, 4,
        [&](Sections& into, RunRecord& told) {
          return std::make_unique<DefaultWriter>(model, settings, prompts, into, told);
        },
        sections, record);
  }
  EXPECT_GT(readInParts, textForms * 2 / 3);
  EXPECT_GT(writtenInParts, static_cast<int>(forms.size()) * 2 / 3);
}

}  // namespace
}  // namespace quarlin::testing
