// What the path checks tell when a file written is one with another file of the run; the same on
// every system.
#include "cli/arguments.h"
#include "cli/path_checks.h"

namespace quarlin::cli {

void PathChecks::Clash(const Entry& earlier, const Entry& later) const {
  // Told from the side of the file that would be written.
  const bool laterWrites = Written(later.role) && !(later.role == Role::Output && earlier.role == Role::Report);
  const Entry& writer = laterWrites ? later : earlier;
  const Entry& other = laterWrites ? earlier : later;
  if (writer.role == Role::Output && other.role == Role::Output)
    throw UsageError(earlier.owner + " and " + later.owner + " would both write " + later.path);
  if (writer.role == Role::Output && other.role == Role::Input && other.path == writer.owner)
    throw UsageError("the output of " + writer.owner + " would replace the file itself");
  const std::string subject = writer.role == Role::Output ? "the output of " + writer.owner : "the report " + writer.path;
  std::string what;
  switch (other.role) {
    case Role::Input: what = "the input " + other.path; break;
    case Role::Read:
      what = other.path + (other.owner.empty() ? ", which the run reads" : ", which is read for " + other.owner);
      break;
    case Role::Output: what = "the output of " + other.owner + " (" + other.path + ")"; break;
    case Role::Report: what = "the report " + other.path; break;
  }
  throw UsageError(subject + " would replace " + what);
}

}  // namespace quarlin::cli
