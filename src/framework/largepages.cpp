/*
 * Advises huge pages only on the 2 MiB-aligned spans lying wholly inside the buffer.
 */
#include "framework/largepages.h"

#include <cstdint>

#include <sys/mman.h>

namespace fw {

void AdviseLargePages(void* buffer, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLarge = 2 * 1024 * 1024;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    // Begin 0x100001 with 5 MiB gives first 0x200000 and last 0x600000: two spans.
    const std::uintptr_t first = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLarge - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)bytes;
#endif
}

} // namespace fw
