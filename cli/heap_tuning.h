// How a batch keeps the C library's heaps between forms.
#pragma once

namespace quarlin::cli {

// Every form takes a few megabytes and gives them all back. By default the C library returns
// the free top of each thread's heap to the system after every form and asks for it again for
// the next, one small step at a time: each of those changes to the process's memory map makes
// every other thread's page faults wait, and every page given back is faulted in and cleared
// anew. A batch keeps what it had and grows its heaps in larger steps instead.
void KeepHeapsBetweenForms();

// A run of one form holds a few large blocks at a time (the form file, its form text, the
// generated lines), each given up before or while the next grows. By default the C library
// raises the size above which a block gets a mapping of its own to that of the largest block
// freed, so that after the form file the texts come from the heap, where what they give back is
// kept. A fixed threshold gives every large block back to the system as soon as it is freed.
void GiveLargeBlocksBack();

}  // namespace quarlin::cli
