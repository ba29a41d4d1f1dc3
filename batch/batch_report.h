// What became of each form of a run, and the machine-readable report of it (--report).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarlin::cli {

enum class FormStatus { Converted, Failed, Skipped };

// The word for `status` in the report and on standard error: converted, failed or skipped.
const char* StatusName(FormStatus status);

// One line of the report.
struct ReportRecord {
  std::string path;
  std::string output;
  FormStatus status = FormStatus::Failed;
  std::string message;
  int components = 0;
  std::size_t bytesIn = 0;
  std::size_t bytesOut = 0;
  double milliseconds = 0;
};

// The report as JSON: an array of one object per input.
std::string ReportJson(const std::vector<ReportRecord>& records);

}  // namespace quarlin::cli
