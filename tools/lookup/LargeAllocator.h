#pragma once
// An allocator for the batch's large working arrays: from 2 MiB on, memory aligned to 2 MiB and
// marked for transparent huge pages. Touching memory for the first time costs a page fault per
// page, which on a virtual machine costs far more than filling the page; a huge page takes one
// fault for 512 small ones. Smaller blocks come from the ordinary heap. Untouched memory of a
// large reservation costs nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace Lookup {

// Memory for at least size bytes (granted: how many it holds), or nullptr. Release with std::free.
void* AllocateLarge(std::size_t size, std::size_t& granted) noexcept;

struct TFreeLarge {
    void operator()(char* p) const noexcept { std::free(p); }
};
using TLargeBuffer = std::unique_ptr<char, TFreeLarge>;

// A buffer of at least size bytes (granted: how many it holds); throws std::bad_alloc.
TLargeBuffer NewLargeBuffer(std::size_t size, std::size_t& granted);

template <class T> class TLargeAllocator {
public:
    using value_type = T;
    TLargeAllocator() noexcept = default;
    template <class U> TLargeAllocator(const TLargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        std::size_t granted = 0;
        void* p = AllocateLarge(n * sizeof(T), granted);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U> bool operator==(const TLargeAllocator<U>&) const noexcept { return true; }
};

template <class T> using TLargeVector = std::vector<T, TLargeAllocator<T>>;

} // namespace Lookup
