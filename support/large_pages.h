// Large buffers given memory in large pages. Fresh memory costs a fault per page it is given
// in, and for the tens of megabytes a large form's conversion fills (the form text's line
// records, the model, the generated code) those faults cost more than the writing; in pages of
// 2 MB they cost several times less.
#pragma once

#include <cstddef>

namespace quarlin {

// Asks the system to give the whole 2 MB blocks inside [data, data + size) in large pages when
// they are first written. Only a hint: buffers of less than a few megabytes, and systems that
// do not take it, stay as they are.
void AdviseLargePages(const void* data, std::size_t size);

}  // namespace quarlin
