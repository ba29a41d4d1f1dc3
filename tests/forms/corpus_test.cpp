// Real form files from public projects: binary ones convert, text ones come out as their binary
// form would, and both read back as text forms to the same text.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "forms/code_pages.h"
#include "forms/file_access.h"
#include "forms/form_file.h"
#include "form_test_support.h"

namespace quarlin::testing {
namespace {

using ::testing::HasSubstr;

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  DIR* dir = ::opendir(QUARLIN_CORPUS);
  if (dir == nullptr) return files;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.ends_with(".dfm") || name.ends_with(".lfm")) files.push_back(name);
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

// The text forms written in a legacy code page.
const std::map<std::string, const char*> kCodePages = {
    {"q162_fJvEditorTest.dfm", "windows-1251"},
    {"q225_wstimportdlg.lfm", "windows-1252"},
};

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : line.substr(first);
}

// How many header lines and end lines a text form's own lines hold.
std::pair<int, int> ObjectsAndEnds(const std::string& text) {
  int objects = 0;
  int ends = 0;
  for (const std::string& line : SplitLines(text)) {
    std::string word = Trimmed(line);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "end") ++ends;
    for (const char* keyword : {"object ", "inherited ", "inline "})
      if (word.rfind(keyword, 0) == 0 && word.find('=') == std::string::npos) ++objects;
  }
  return {objects, ends};
}

// The shape every form text has: a header first, "end" last, and headers and ends in pairs at
// the same indentation.
void ExpectFormTextShape(const Lines& lines) {
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind("object ", 0), 0u);
  EXPECT_EQ(lines.back(), "end");
  std::vector<std::size_t> open;
  for (const std::string& line : lines) {
    const std::size_t indent = line.find_first_not_of(' ');
    ASSERT_EQ(indent % 2, 0u) << line;
    if (line.compare(indent, 7, "object ") == 0 && line.find('=') == std::string::npos) open.push_back(indent);
    if (line.compare(indent, std::string::npos, "end") == 0) {
      ASSERT_FALSE(open.empty());
      EXPECT_EQ(open.back(), indent);
      open.pop_back();
    }
  }
  EXPECT_TRUE(open.empty());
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

TEST(Corpus, TextFormsComeOutAsTheirBinaryFormsWould) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no form files in " << QUARLIN_CORPUS;
  int converted = 0;
  for (const std::string& name : files) {
    const std::string bytes = ReadWholeFile(std::string(QUARLIN_CORPUS) + "/" + name);
    if (DetectFormFileKind(bytes) != FormFileKind::Text) continue;
    SCOPED_TRACE(name);
    TextFormOptions options;
    if (const auto page = kCodePages.find(name); page != kCodePages.end()) options.codePage = FindCodePage(page->second);
    std::string text;
    try {
      ConvertFormFile(bytes, text, options);
    } catch (const EFormFileError& e) {
      // Collections are for later; nothing else may fail.
      EXPECT_THAT(e.what(), HasSubstr("which is not supported yet"));
      continue;
    }
    ++converted;
    const Lines lines = CrLfLines(text);
    ExpectFormTextShape(lines);
    // As many objects as the file has header lines, and as many ends.
    EXPECT_EQ(ObjectsAndEnds(text), ObjectsAndEnds(bytes));

    BinaryFormWriter binary;
    ParseTextForm(bytes, binary, options);
    ExpectSameLines(CrLfLines(ConvertFormFile(binary.FormFile())), lines);
  }
  EXPECT_GE(converted, 30);
}

TEST(Corpus, BinaryFormsConvertAndReadBackAsTheirOwnText) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no form files in " << QUARLIN_CORPUS;
  int converted = 0;
  for (const std::string& name : files) {
    const std::string bytes = ReadWholeFile(std::string(QUARLIN_CORPUS) + "/" + name);
    if (DetectFormFileKind(bytes) != FormFileKind::Binary) continue;
    SCOPED_TRACE(name);
    Lines lines;
    try {
      lines = ConvertedLines(bytes);
    } catch (const EFormFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr("(a collection)"));
      continue;
    }
    ++converted;
    ExpectFormTextShape(lines);
    // Their 8-bit strings hold the bytes of some code page: read back as Latin-1 their text
    // keeps its characters, though characters of wide strings then come back as 8-bit ones.
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    TextFormOptions latin1;
    latin1.codePage = FindCodePage("iso-8859-1");
    ExpectSameLines(CrLfLines(ConvertFormFile(text, latin1)), lines, true);
  }
  EXPECT_GE(converted, 15);
}

}  // namespace
}  // namespace quarlin::testing
