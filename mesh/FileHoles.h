#pragma once
// Where a file's holes are: stretches never written, which read as zeros without a read of the
// disk. tolvera-mktable writes the table sparse (every 4 KB block without a non-zero record stays
// a hole), so the codes of a list that lie at sea or outside the data mostly have their records
// in holes; knowing that, a batch gives them zero without touching their pages, each of which
// would otherwise cost a page fault and a zero-filled page of the system's cache.
//
// Both ask the file system (lseek with SEEK_DATA and SEEK_HOLE). What they learn holds for the
// moment they asked: whoever keeps it checks afterwards that the file did not change meanwhile.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace TolveraUnit {

// Asks as the offsets come, remembering the last hole and data stretch learned: offsets in
// ascending order cost two calls per stretch of data they pass (offsets in another order stay
// right, at the cost of more calls). For one call of a few reads.
class TFileHoles {
public:
    explicit TFileHoles(int handle) noexcept : FHandle(handle) {}

    // Whether the bytes [offset, offset + length) lie in a hole within the file (so they exist and
    // are zero). False where the file system cannot tell.
    bool InHole(std::int64_t offset, std::int64_t length) noexcept {
        if (offset < FFrom || offset >= FDataEnd)
            Learn(offset);
        return offset + length <= FDataFrom;
    }

private:
    void Learn(std::int64_t offset) noexcept;

    int FHandle;
    // [FFrom, FDataFrom) is a hole inside the file, [FDataFrom, FDataEnd) data (or not known to be
    // a hole).
    std::int64_t FFrom = 0, FDataFrom = 0, FDataEnd = 0;
};

// The data stretches of a whole file, learned once (in parts side by side) for many reads.
class THoleMap {
public:
    // Knows no holes until learned.
    THoleMap() = default;
    // Learns the stretches of the first size bytes. Where the file system cannot tell, no holes.
    // Raises std::bad_alloc when there is no memory for them.
    THoleMap(int handle, std::int64_t size);

    // Reads the map for offsets that mostly come in ascending order; one per thread.
    class TReader {
    public:
        explicit TReader(const THoleMap& map) noexcept : FMap(map) {}
        // Whether the bytes [offset, offset + length) lie in a hole within the size learned.
        bool InHole(std::int64_t offset, std::int64_t length) noexcept;

    private:
        const THoleMap& FMap;
        std::size_t FNext = 0; // the first stretch that may hold the offset
    };

private:
    bool FKnown = false;
    std::int64_t FSize = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> FData; // [from, end), ascending
};

} // namespace TolveraUnit
