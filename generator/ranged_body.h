// The body of a large form written on several threads: the elements cut into ranges at the
// object lines of children of the form, each range written by a writer of its own into sections
// of its own, and the ranges joined in order into what one writer would have written.
#pragma once

#include <functional>
#include <memory>

#include "generator/procedure_writer.h"

namespace quarlin {

// A writer of the run's output over the model, into `sections`, telling `record`.
using WriterMaker = std::function<std::unique_ptr<ProcedureWriter>(Sections& sections, RunRecord& record)>;

// Writes the whole body (WriteBody) into `sections` and `record` on up to `threads` threads. False,
// with both as they were, where the form does not cut into ranges, a range did not end where
// the next begins, or a range failed: the body is then to be written by one writer, which meets
// the first failure as it always has. The writers must ask no questions.
bool WriteBodyInRanges(const FormModel& model, const Settings& settings, unsigned threads, const WriterMaker& make,
                       Sections& sections, RunRecord& record);

}  // namespace quarlin
