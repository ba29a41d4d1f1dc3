#include "cli/heap_tuning.h"

#include <cstdlib>  // tells __GLIBC__ when it is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quarlin::cli {

void KeepHeapsBetweenForms() {
#if defined(__GLIBC__)
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  ::mallopt(M_TOP_PAD, 4 << 20);
  // Setting the trim threshold also stops the size above which a block gets a mapping of its
  // own from following the largest blocks freed; it is set where that would have gone, so that
  // the texts of large forms stay on the heaps.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace quarlin::cli
