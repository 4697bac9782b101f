#include "tablebuild/CellValues.h"

namespace TableBuild {

TCellValues::TCellValues() : FBlocks(100 * 100) {}

bool TCellValues::Useful(const TCell& cell) {
    // The table's Tokyo Datum squares lie at primary latitudes 30..69 and longitudes 22..54; the
    // datum shift is far less than one primary square, so one square around is enough.
    return cell.PrimaryLat >= 29 && cell.PrimaryLat <= 70 && cell.PrimaryLon >= 21 &&
           cell.PrimaryLon <= 55;
}

void TCellValues::Set(const TCell& cell, std::uint16_t value) {
    auto& block = FBlocks[cell.Primary()];
    if (!block) {
        block = std::make_unique<std::uint16_t[]>(CellsPerPrimary); // zeroed: no data
        ++FCount;
    }
    block[cell.Index()] = value;
}

bool TCellValues::HasPrimary(int primaryLat, int primaryLon) const {
    if (primaryLat < 0 || primaryLat > 99 || primaryLon < 0 || primaryLon > 99)
        return false;
    return FBlocks[primaryLat * 100 + primaryLon] != nullptr;
}

} // namespace TableBuild
