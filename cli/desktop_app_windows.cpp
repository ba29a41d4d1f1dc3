// The Windows build is the command line alone: there is no desktop app to hand over to.
#include "cli/desktop_app.h"

#include <ostream>

namespace quarlin::cli {

bool WantsDesktopApp(const std::vector<std::string>& args) {
  return args.empty() || (args.size() == 2 && args[0] == "--open");
}

int StartDesktopApp(char** /*argv*/, std::ostream& err) {
  err << "quarlin: the desktop app is not part of the Windows build; the command line is all there is: "
         "quarlin --help tells how to use it, and README.md beside quarlin.exe tells more\n";
  return 2;
}

int StartPreviewPainter(const std::vector<std::string>& /*args*/, std::ostream& err) {
  err << "quarlin: PNG needs the desktop app, which is not part of the Windows build; write .svg instead\n";
  return 1;
}

}  // namespace quarlin::cli
