#pragma once
// Table reads in file order: entries (record index << 32 | position) sorted by record index, so
// that the table reads neighbouring records together.

#include "mesh/MeshTable.h"
#include "tools/lookup/LargeAllocator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Lookup {

// An entry for the record of an in-range code, at a position of the caller's choosing.
inline std::uint64_t RecordEntry(int code, std::size_t position) {
    return std::uint64_t(code - TolveraUnit::FirstTableCode) << 32 | position;
}

// Sorts the entries by record index and then position. scratch and counts are working storage,
// kept by the caller from call to call.
void SortByRecord(TLargeVector<std::uint64_t>& entries, TLargeVector<std::uint64_t>& scratch,
                  std::vector<std::size_t>& counts);

// Reads the records of many entries in file order, keeping its working storage from call to call.
class TRecordReads {
public:
    // Sorts the entries, reads their records, and calls found(position, record) for each record
    // the table holds.
    template <class TFound>
    void Read(TolveraUnit::TMeshTable& table, TLargeVector<std::uint64_t>& entries,
              TFound&& found) {
        SortByRecord(entries, FScratch, FCounts);
        const std::size_t n = entries.size();
        FCodes.resize(n);
        FRecords.resize(n);
        if (FFoundSize < n) {
            FFound = std::make_unique_for_overwrite<bool[]>(n);
            FFoundSize = n;
        }
        for (std::size_t k = 0; k < n; ++k)
            FCodes[k] = static_cast<int>(entries[k] >> 32) + TolveraUnit::FirstTableCode;
        table.Records(FCodes.data(), n, FRecords.data(), FFound.get());
        for (std::size_t k = 0; k < n; ++k) {
            if (FFound[k])
                found(static_cast<std::size_t>(entries[k] & 0xffffffffu), FRecords[k]);
        }
    }

private:
    TLargeVector<std::uint64_t> FScratch;
    std::vector<std::size_t> FCounts;
    TLargeVector<int> FCodes;
    TLargeVector<std::uint16_t> FRecords;
    std::unique_ptr<bool[]> FFound;
    std::size_t FFoundSize = 0;
};

} // namespace Lookup
