#pragma once
// Table reads in file order: entries (record index << 32 | position) sorted by record index, so
// that the table reads neighbouring records together.

#include "tools/lookup/LargeAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lookup {

// Sorts the entries by record index and then position. scratch and counts are working storage,
// kept by the caller from call to call.
void SortByRecord(TLargeVector<std::uint64_t>& entries, TLargeVector<std::uint64_t>& scratch,
                  std::vector<std::size_t>& counts);

} // namespace Lookup
