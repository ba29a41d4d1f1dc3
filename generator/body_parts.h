// The body of a large form written in parts on several threads: the model's elements cut at the
// object lines of children of the form (support/form_parts.h), each part written by a writer of
// its own into sections of its own, and the parts joined in order into what one writer would have
// written.
#pragma once

#include <functional>
#include <memory>

#include "generator/procedure_writer.h"

namespace quarlin {

// A writer of the run's output over the model, into `sections`, telling `record`.
using WriterMaker = std::function<std::unique_ptr<ProcedureWriter>(Sections& sections, RunRecord& record)>;

// Writes the whole body (WriteBody) into `sections` and `record` on up to `threads` threads. False,
// with both as they were, where the form does not cut into parts, a part did not end where the
// next begins, or a part failed: the body is then to be written by one writer, which meets the
// first failure as it always has. The writers must ask no questions.
bool WriteBodyInParts(const FormModel& model, const Settings& settings, unsigned threads, const WriterMaker& make,
                      Sections& sections, RunRecord& record);

}  // namespace quarlin
