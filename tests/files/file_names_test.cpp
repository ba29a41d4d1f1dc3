// What the file layer makes of names alone: the devices of Windows, which are no files whatever
// their folder and extension.
#include <gtest/gtest.h>

#include "files/file_access.h"

namespace quarlin::testing {
namespace {

TEST(FileNames, TheNamesOfWindowsDevicesAreKnownWhateverTheirExtensionAndCase) {
  const struct {
    const char* name;
    const char* device;
  } cases[] = {
      {"CON", "CON"},         {"con.dfm", "CON"},       {"Aux.DFM", "AUX"},         {"nul.tar.gz", "NUL"},
      {"PRN", "PRN"},         {"COM1.dfm", "COM1"},     {"lpt9.pas", "LPT9"},       {"CONIN$", "CONIN$"},
      {"conout$.txt", "CONOUT$"}, {"NUL .dfm", "NUL"},  {"COM\xC2\xB9.dfm", "COM\xC2\xB9"},
      {"COM0.dfm", ""},       {"COM10.dfm", ""},        {"CONSOLE.dfm", ""},        {"xCON.dfm", ""},
      {"CON_rt.pas", ""},     {"", ""},                 {".dfm", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsDeviceName(c.name), c.device) << c.name;
#ifndef _WIN32
  EXPECT_EQ(DeviceNameIn("/tmp/COM1.dfm"), "");  // a file like any other here
#endif
}

}  // namespace
}  // namespace quarlin::testing
