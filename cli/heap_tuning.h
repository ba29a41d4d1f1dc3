// How a run keeps the C library's heaps while it works.
#pragma once

namespace quarlin::cli {

// Every form takes a few megabytes and gives them all back. By default the C library returns
// the free top of each thread's heap to the system after every form and asks for it again for
// the next, one small step at a time: each of those changes to the process's memory map makes
// every other thread's page faults wait, and every page given back is faulted in and cleared
// anew. A batch keeps what it had and grows its heaps in larger steps instead.
//
// A run of one large form is the same within the form: the form file, its form text and the
// generated lines are given up one after another, and what the next takes from the heap is
// memory already given, where a block mapped of its own and handed back would have to be given
// and cleared again.
void KeepHeapsBetweenForms();

}  // namespace quarlin::cli
