#include "tools/lookup/LargeAllocator.h"

#include <cstdint>
#include <sys/mman.h>

namespace Lookup {

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

} // namespace

void* AllocateLarge(std::size_t size, std::size_t& granted) noexcept {
    if (size < HugePage) {
        granted = size;
        return std::malloc(size == 0 ? 1 : size);
    }
    if (size > SIZE_MAX - HugePage)
        return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment.
    granted = (size + HugePage - 1) / HugePage * HugePage;
    void* p = std::aligned_alloc(HugePage, granted);
    if (p)
        ::madvise(p, granted, MADV_HUGEPAGE); // a hint: without it, small pages
    return p;
}

TLargeBuffer NewLargeBuffer(std::size_t size, std::size_t& granted) {
    TLargeBuffer buffer(static_cast<char*>(AllocateLarge(size, granted)));
    if (!buffer)
        throw std::bad_alloc();
    return buffer;
}

} // namespace Lookup
