#include "mesh/RecordOrder.h"

#include <algorithm>
#include <utility>

namespace Mesh {

// Two counting passes over the record index's 29 bits (a general sort of many entries costs more
// than the reads it orders); the position's bits are already in order when the entries come in
// position order, and a counting pass keeps that order.
void SortByRecord(std::vector<std::uint64_t>& entries, std::vector<std::uint64_t>& scratch,
                  std::vector<std::size_t>& counts) {
    static_assert(TolveraUnit::LastTableCode - TolveraUnit::FirstTableCode < (1 << 29));
    // A few sites: a plain sort beats clearing the counts.
    if (entries.size() < 2048) {
        std::sort(entries.begin(), entries.end());
        return;
    }
    constexpr int Shifts[] = {32, 47};
    constexpr int Widths[] = {15, 14};
    scratch.resize(entries.size());
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t mask = (std::uint64_t(1) << Widths[pass]) - 1;
        counts.assign(std::size_t(1) << Widths[pass], 0);
        for (const std::uint64_t e : entries)
            ++counts[(e >> Shifts[pass]) & mask];
        std::size_t sum = 0;
        for (std::size_t& c : counts)
            sum += std::exchange(c, sum);
        for (const std::uint64_t e : entries)
            scratch[counts[(e >> Shifts[pass]) & mask]++] = e;
        entries.swap(scratch);
    }
}

} // namespace Mesh
