#pragma once
// The factors of the 250 m cells read from the open data, factor x 10000, 0 for no data.
//
// One dense block of 320 x 320 records per primary square that has any data (200 KB each): the
// whole country fits in well under 100 MB, and a lookup is two array indexings. Only primary
// squares that can reach the table (around its latitude and longitude range) are kept.

#include "tablebuild/Grid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace TableBuild {

class TCellValues {
public:
    TCellValues();

    // True when the cell's primary square can reach the table; only then is the value kept.
    static bool Useful(const TCell& cell);

    void Set(const TCell& cell, std::uint16_t value);
    std::uint16_t At(const TCell& cell) const {
        const auto& block = FBlocks[cell.Primary()];
        return block ? block[cell.Index()] : 0;
    }
    bool HasPrimary(int primaryLat, int primaryLon) const;
    std::size_t PrimaryCount() const { return FCount; }

private:
    std::vector<std::unique_ptr<std::uint16_t[]>> FBlocks; // by TCell::Primary()
    std::size_t FCount = 0;
};

} // namespace TableBuild
