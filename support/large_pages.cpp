#include "support/large_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quarlin {

void AdviseLargePages(const void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kBlock = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kBlock - 1) & ~(kBlock - 1);
  const std::uintptr_t last = (start + size) & ~(kBlock - 1);
  if (last <= first) return;
  // The answer does not matter: where it is refused, the pages are small ones.
  (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data, (void)size;
#endif
}

}  // namespace quarlin
