/*
 * Hands the process over to the desktop app beside the executable by execv, which returns only on
 * failure. What follows each call is therefore the error path: a message on `err` and an exit
 * code.
 */
#include "cli/desktop_app.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "files/file_access.h"

namespace quarlin::cli {

bool WantsDesktopApp(const std::vector<std::string>& args) {
  return args.empty() || (args.size() == 2 && args[0] == "--open");
}

int StartDesktopApp(char** argv, std::ostream& err) {
  const std::string app = ProgramDir() + kDesktopAppName;
  std::vector<char*> arguments{const_cast<char*>(app.c_str())};
  for (char** arg = argv + 1; *arg != nullptr; ++arg) arguments.push_back(*arg);
  // execv finds the end of the arguments by this null pointer.
  arguments.push_back(nullptr);
  ::execv(app.c_str(), arguments.data());
  // Saved at once, since writing to the stream may change errno.
  const int error = errno;
  if (error == ENOENT || error == ENOTDIR) {
    err << "quarlin: the desktop app is not installed (no " << app << "); the command line is all there is: "
           "quarlin --help tells how to use it\n";
  } else {
    err << "quarlin: cannot start the desktop app " << app << ": " << SystemErrorText(error)
        << "; quarlin --help tells how to use the command line\n";
  }
  return 2;
}

int StartPreviewPainter(const std::vector<std::string>& args, std::ostream& err) {
  const std::string app = ProgramDir() + kDesktopAppName;
  std::vector<std::string> given{app, "--preview"};
  // Drops the command word, which --preview replaces: "preview a -o b.png" becomes "--preview a -o
  // b.png".
  given.insert(given.end(), args.begin() + (args.empty() ? 0 : 1), args.end());
  std::vector<char*> arguments;
  // These pointers reach into `given`, which must not change from here on.
  for (std::string& arg : given) arguments.push_back(arg.data());
  arguments.push_back(nullptr);
  // A successful execv discards whatever is still buffered in this process.
  err.flush();
  ::execv(app.c_str(), arguments.data());
  const int error = errno;
  if (error == ENOENT || error == ENOTDIR)
    err << "quarlin: PNG needs the desktop app; write .svg instead (there is no " << app << ")\n";
  else
    err << "quarlin: cannot start the desktop app " << app << " to paint the PNG: " << SystemErrorText(error)
        << "; write .svg instead\n";
  return 1;
}

}  // namespace quarlin::cli
