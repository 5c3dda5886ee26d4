#include "games/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace vantor {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// A huge page is taken whole at its first touch: a block of a few of them
// would cost up to one more whole page for its few hundred faults saved.
constexpr std::size_t kHugePagesFrom = 4 * kHugePage;
} // namespace

void* ReserveLargeBlock(std::size_t bytes, std::size_t& reserved)
{
    reserved = 0;
    if (bytes < kHugePagesFrom) {
        // A small catalogue's arrays: ordinary pages, as touched.
        void* block
            = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
        reserved = bytes;
        return block;
    }
    // Rounded up to whole huge pages, and aligned to one: the kernel backs
    // only aligned stretches with huge pages.
    const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    const std::size_t span = size + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const std::size_t tail = (start + span) - (aligned + size);
    if (tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(block, size, MADV_HUGEPAGE);
#endif
    reserved = size;
    return block;
}

void ReleaseLargeBlock(void* block, std::size_t reserved)
{
    if (block != nullptr && reserved > 0)
        ::munmap(block, reserved);
}

} // namespace vantor
