// Real form files from public projects: every one converts with the default options; text ones
// come out as their binary form would, and binary ones read back as text forms to the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "readers/code_pages.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "corpus_files.h"
#include "form_test_support.h"

namespace quarlin::testing {
namespace {

// The text forms written in a legacy code page, and their page. Read with the default options,
// these and no others are read as Windows-1252 and warned about; with their page named they
// convert as well.
const std::map<std::string, const char*> kCodePages = {
    {"q092_U_ChessboardFallacy.dfm", "windows-1252"},
    {"q162_fJvEditorTest.dfm", "windows-1251"},
    {"q225_wstimportdlg.lfm", "windows-1252"},
};

// Without blanks at either end (the IDEs leave some after "<" and "end"), nor a byte-order mark.
std::string Trimmed(std::string line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// How many header lines, collection items and end lines (an object's or an item's) a text form's
// own lines hold.
struct LineCounts {
  int objects = 0;
  int items = 0;
  int ends = 0;
};
LineCounts CountedLines(const std::string& text) {
  LineCounts counts;
  for (const std::string& line : SplitLines(text)) {
    std::string word = Trimmed(line);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "end" || word == "end>") ++counts.ends;
    if (word == "item" || word.starts_with("item[") || word.starts_with("item [")) ++counts.items;
    for (const char* keyword : {"object ", "inherited ", "inline "})
      if (word.rfind(keyword, 0) == 0 && word.find('=') == std::string::npos) ++counts.objects;
  }
  return counts;
}

bool IsHeader(std::string_view text) {
  if (text.find('=') != std::string_view::npos) return false;
  for (const std::string_view word : {"object ", "inherited ", "inline "})
    if (text.starts_with(word)) return true;
  return false;
}

// What a form text holds, for the counts of the corpus tests.
struct Shapes {
  bool collections = false;
  bool inheritedOrInline = false;
};

// The shape every form text has: a header first, "end" last, headers and ends in pairs at the
// same indentation, and each collection's items one level deeper than its property line, the
// last one's end followed by ">".
Shapes ExpectFormTextShape(const Lines& lines) {
  Shapes shapes;
  if (lines.empty()) {
    ADD_FAILURE() << "no lines";
    return shapes;
  }
  EXPECT_TRUE(IsHeader(lines.front())) << lines.front();
  EXPECT_EQ(lines.back(), "end");
  enum Open { kObject, kCollection, kItem };
  std::vector<std::pair<Open, std::size_t>> open;  // with its indentation
  const auto innermost = [&](Open what, std::size_t indent, const std::string& line) {
    const bool is = !open.empty() && open.back() == std::make_pair(what, indent);
    if (!is) ADD_FAILURE() << "out of place: " << line;
    return is;
  };
  const auto close = [&](Open what, std::size_t indent, const std::string& line) {
    if (!innermost(what, indent, line)) return false;
    open.pop_back();
    return true;
  };
  for (const std::string& line : lines) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent % 2 != 0) ADD_FAILURE() << "odd indentation: " << line;
    const std::string_view text = std::string_view(line).substr(indent);
    if (IsHeader(text)) {
      if (!text.starts_with("object ")) shapes.inheritedOrInline = true;
      open.emplace_back(kObject, indent);
    } else if (text.ends_with(" = <")) {
      shapes.collections = true;
      open.emplace_back(kCollection, indent);
    } else if (text.ends_with(" = <>")) {
      shapes.collections = true;
    } else if (text == "item") {
      innermost(kCollection, indent - 2, line);
      open.emplace_back(kItem, indent);
    } else if (text == "end") {
      close(!open.empty() && open.back().first == kItem ? kItem : kObject, indent, line);
    } else if (text == "end>") {
      if (close(kItem, indent, line)) close(kCollection, indent - 2, line);
    }
  }
  EXPECT_TRUE(open.empty());
  return shapes;
}

// A line with its string texts replaced by the characters they stand for: 'It'#39's' becomes
// It's, a raw byte and its "#" code the same character.
std::u16string Decoded(const std::string& line) {
  std::u16string out;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      for (std::size_t k = i + 1; k < close; ++k) out += static_cast<char16_t>(static_cast<unsigned char>(line[k]));
      i = close + 1;
    } else if (line[i] == '#') {
      std::size_t end = i + 1;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      out += static_cast<char16_t>(std::stoul(line.substr(i + 1, end - i - 1)));
      i = end;
    } else {
      out += static_cast<char16_t>(static_cast<unsigned char>(line[i++]));
    }
  }
  return out;
}

// The first line where two texts differ, so that a failure shows one line, not two forms.
void ExpectSameLines(const Lines& actual, const Lines& expected, bool byValue = false) {
  for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (byValue ? Decoded(actual[i]) != Decoded(expected[i]) : actual[i] != expected[i]) {
      ADD_FAILURE() << "line " << i + 1 << ":\n  " << actual[i] << "\nexpected\n  " << expected[i];
      return;
    }
  }
  EXPECT_EQ(actual.size(), expected.size());
}

// How many forms converted, and how many of them hold collections and inherited or inline
// objects; printed, so that a run shows them.
struct Counts {
  int converted = 0;
  int collections = 0;
  int inheritedOrInline = 0;

  void Add(const Shapes& shapes) {
    ++converted;
    collections += shapes.collections;
    inheritedOrInline += shapes.inheritedOrInline;
  }
  void Print(const char* what) const {
    std::printf("%s: %d converted, %d of them with collections, %d with inherited or inline objects\n", what, converted,
                collections, inheritedOrInline);
  }
};

TEST(Corpus, TextFormsComeOutAsTheirBinaryFormsWould) {
  const auto files = CorpusFormNames();
  if (files.empty()) GTEST_SKIP() << "no form files in " << QUARLIN_CORPUS;
  Counts counts;
  for (const std::string& name : files) {
    const std::string bytes = ReadWholeFile(CorpusPath(name));
    if (DetectFormFileKind(bytes) != FormFileKind::Text) continue;
    SCOPED_TRACE(name);
    const TextFormOptions options;
    const auto legacy = kCodePages.find(name);
    std::string text;
    FormFileNotes notes;
    try {
      ConvertFormFile(bytes, text, options, &notes);
      if (legacy != kCodePages.end()) ConvertFormFile(bytes, {FindCodePage(legacy->second)});
    } catch (const EFormFileError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(NotesText(notes).empty(), legacy == kCodePages.end());
    EXPECT_EQ(notes.reading.page, legacy == kCodePages.end() ? FindCodePage("utf-8") : &Windows1252());
    const Lines lines = CrLfLines(text);
    counts.Add(ExpectFormTextShape(lines));
    // As many objects as the file has header lines, items as it has, and as many ends.
    const LineCounts written = CountedLines(text), read = CountedLines(bytes);
    EXPECT_EQ(written.objects, read.objects);
    EXPECT_EQ(written.items, read.items);
    EXPECT_EQ(written.ends, read.ends);

    BinaryFormWriter binary;
    ParseTextForm(bytes, binary, options);
    ExpectSameLines(CrLfLines(ConvertFormFile(binary.FormFile())), lines);
  }
  counts.Print("text forms");
  EXPECT_GE(counts.converted, 60);
  EXPECT_GE(counts.collections, 20);
  EXPECT_GE(counts.inheritedOrInline, 5);
}

TEST(Corpus, BinaryFormsConvertAndReadBackAsTheirOwnText) {
  const auto files = CorpusFormNames();
  if (files.empty()) GTEST_SKIP() << "no form files in " << QUARLIN_CORPUS;
  Counts counts;
  for (const std::string& name : files) {
    const std::string bytes = ReadWholeFile(CorpusPath(name));
    if (DetectFormFileKind(bytes) != FormFileKind::Binary) continue;
    SCOPED_TRACE(name);
    Lines lines;
    try {
      lines = ConvertedLines(bytes);
    } catch (const EFormFileError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    counts.Add(ExpectFormTextShape(lines));
    // Their 8-bit strings hold the bytes of some code page: read back as Latin-1 their text
    // keeps its characters, though characters of wide strings then come back as 8-bit ones.
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    TextFormOptions latin1;
    latin1.codePage = FindCodePage("iso-8859-1");
    ExpectSameLines(CrLfLines(ConvertFormFile(text, latin1)), lines, true);
  }
  counts.Print("binary forms");
  EXPECT_GE(counts.converted, 20);
  EXPECT_GE(counts.collections, 5);
}

}  // namespace
}  // namespace quarlin::testing
