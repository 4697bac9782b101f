#pragma once
// The table's records for many codes, read in file order: one sorted pass over the table serves a
// whole batch, so that records lying near each other are read together.

#include "mesh/MeshTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mesh {

// An entry for the record of an in-range code at a position of the caller's choosing: the
// record's index in the high 32 bits, the position in the low 32 (positions stay below 2^32).
inline std::uint64_t RecordEntry(int code, std::size_t position) {
    return std::uint64_t(code - TolveraUnit::FirstTableCode) << 32 | position;
}

// Sorts the entries by record index, then position. scratch and counts are working storage,
// kept by the caller from call to call.
void SortByRecord(std::vector<std::uint64_t>& entries, std::vector<std::uint64_t>& scratch,
                  std::vector<std::size_t>& counts);

// Reads the records of many entries in file order, keeping its working storage from call to call.
class RecordReads {
public:
    // Sorts the entries, reads their records, and calls found(position, record) for each record
    // the table holds. False when the table could not be locked (nothing found).
    template <class Found>
    bool Read(TolveraUnit::TMeshTable& table, std::vector<std::uint64_t>& entries, Found&& found) {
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
        if (!table.Records(FCodes.data(), n, FRecords.data(), FFound.get()))
            return false;
        for (std::size_t k = 0; k < n; ++k) {
            if (FFound[k])
                found(static_cast<std::size_t>(entries[k] & 0xffffffffu), FRecords[k]);
        }
        return true;
    }

private:
    std::vector<std::uint64_t> FScratch;
    std::vector<std::size_t> FCounts;
    std::vector<int> FCodes;
    std::vector<std::uint16_t> FRecords;
    std::unique_ptr<bool[]> FFound;
    std::size_t FFoundSize = 0;
};

} // namespace Mesh
