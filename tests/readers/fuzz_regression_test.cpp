// Inputs the fuzz targets once found faults with, kept as they were found. Each must convert, or
// fail as a damaged form file; a text form must convert the same through a binary form file, and
// its form text read back as a text form must give itself.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "readers/code_pages.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "form_test_support.h"

namespace quarlin::testing {
namespace {

std::vector<std::string> Fixtures() {
  std::vector<std::string> files;
  const std::string folder = std::string(QUARLIN_FIXTURES) + "/fuzz/";
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') files.push_back(folder + entry->d_name);
    ::closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzRegressions, StillConvertOrFailCleanly) {
  const auto files = Fixtures();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string bytes = ReadWholeFile(file);
    // As the text form target reads its inputs: a first byte 1 names windows-1252.
    TextFormOptions options;
    if (!bytes.empty() && bytes[0] == '\x01') {
      options.codePage = FindCodePage("windows-1252");
      bytes.erase(0, 1);
    }
    std::string text;
    try {
      ConvertFormFile(bytes, text, options);
    } catch (const EFormFileError&) {
      CrLfLines(text);
      continue;
    }
    CrLfLines(text);
    if (DetectFormFileKind(bytes) == FormFileKind::Text) {
      BinaryFormWriter binary;
      try {
        ParseTextForm(bytes, binary, options);
        EXPECT_EQ(ConvertFormFile(binary.FormFile()), text);
      } catch (const std::length_error&) {
        // A name longer than a binary form file can hold.
      }
    }
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      EXPECT_EQ(ConvertFormFile(text), text);
    }
  }
}

}  // namespace
}  // namespace quarlin::testing
