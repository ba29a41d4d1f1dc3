#include "readers/form_loader.h"

#include <new>
#include <utility>
#include <vector>

#include "support/errors.h"
#include "files/file_access.h"
#include "readers/form_file.h"

namespace quarlin {

bool LoadDFM(const std::string& fileName, LineList& lines, TemporaryText& temporary,
             const TextFormOptions& options, FormFileNotes* notes, const FileSystem& files) {
  std::string ignored;
  return LoadDFM(fileName, lines, temporary, ignored, options, notes, files);
}

bool LoadDFM(const std::string& fileName, LineList& lines, TemporaryText& temporary, std::string& error,
             const TextFormOptions& options, FormFileNotes* notes, const FileSystem& files) {
  error.clear();
  try {
    std::string text;
    bool converted = true;
    try {
      ConvertFormFile(files.ReadFile(fileName), text, options, notes);
    } catch (const QuarlinError& e) {
      converted = false;  // what was written before the failure goes into the file all the same
      // What is wrong with a form file is told with its name; the other errors name their file.
      error = dynamic_cast<const EFormFileError*>(&e) != nullptr ? fileName + ": " + e.what() : e.what();
    }
    std::string why;
    if (!temporary.Replace(text, &why)) {
      if (converted) error = why;
      return false;
    }
    if (!converted) return false;
    std::string().swap(text);  // the file holds it now: not two copies while the lines are read back

    // The lines as a text file loader reads them back, from the file itself; the store keeps the
    // text read as it is.
    lines.AssignText(temporary.Read());
    return true;
  } catch (const std::bad_alloc&) {
    error = "Out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unexpected error";
  }
  return false;
}

}  // namespace quarlin
