// A file read whole, in parts on several threads where it is large, is the file, byte for byte;
// what cannot be read in parts is read as before.
#include <gtest/gtest.h>

#include "files/file_access.h"
#include "support/errors.h"
#include "support/parallel.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

TEST(FileBytes, AFileReadInPartsIsTheFile) {
  const std::size_t usual = ParallelThreshold();
  SetParallelThreshold(0);
  TempFolder folder;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4099}, (std::size_t{5} << 20) + 3}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 131 + i / 4096);
    const std::string path = folder.Write("f" + std::to_string(size), content);
    EXPECT_EQ(ReadWholeFileBytes(path, kNoSizeLimit, 4).View(), content) << size;
    if (size > 0) {
      EXPECT_THROW(ReadWholeFileBytes(path, size - 1, 4), ETooLargeError) << size;
    }
  }
  EXPECT_EQ(ReadWholeFileBytes("/dev/null", kNoSizeLimit, 4, PathFrom::User).size(), 0u);  // no size to cut into parts
  EXPECT_THROW(ReadWholeFileBytes(folder / "missing", kNoSizeLimit, 4), EFOpenError);
  SetParallelThreshold(usual);
}

}  // namespace
}  // namespace quarlin::testing
