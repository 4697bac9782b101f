/*
 * Turns a grid-square code, a position or a whole-grid index into a cell's primary square and its
 * row and column there; CellAt finishes through CellAtIndex.
 */
#include "tablebuild/Grid.h"

#include <cmath>

namespace TableBuild {

bool ParseCellCode(std::string_view text, TCell& cell) {
    int d[10];
    if (!Mesh::ReadCodeDigits(text, d, 10))
        return false;
    if (d[4] > 7 || d[5] > 7 || d[8] < 1 || d[8] > 4 || d[9] < 1 || d[9] > 4)
        return false;
    const int half = d[8] - 1;
    const int quarter = d[9] - 1;
    cell.PrimaryLat = d[0] * 10 + d[1];
    cell.PrimaryLon = d[2] * 10 + d[3];
    // A secondary square spans 40 cells a side, a tertiary 4, a half 2: 5339452632 gives row 160 +
    // 8 + 2 + 0 = 170 and column 200 + 24 + 0 + 1 = 225.
    cell.Row = d[4] * 40 + d[6] * 4 + (half / 2) * 2 + quarter / 2;
    cell.Col = d[5] * 40 + d[7] * 4 + (half % 2) * 2 + quarter % 2;
    return true;
}

bool CellAt(long double lat, long double lon, TCell& cell) {
    // 480 rows of 7.5" and 320 columns of 11.25" per degree.
    const long double row = std::floor(lat * 480.0L);
    const long double col = std::floor((lon - 100.0L) * 320.0L);
    // Written as a negation so that NaN, which fails these comparisons, is refused before the cast
    // to int.
    if (!(row >= 0 && row < 100.0L * CellsPerSide && col >= 0 && col < 100.0L * CellsPerSide))
        return false;
    return CellAtIndex(static_cast<int>(row), static_cast<int>(col), cell);
}

bool CellAtIndex(long long row, long long col, TCell& cell) {
    if (row < 0 || row >= 100LL * CellsPerSide || col < 0 || col >= 100LL * CellsPerSide)
        return false;
    cell.PrimaryLat = static_cast<int>(row / CellsPerSide);
    cell.PrimaryLon = static_cast<int>(col / CellsPerSide);
    cell.Row = static_cast<int>(row % CellsPerSide);
    cell.Col = static_cast<int>(col % CellsPerSide);
    return true;
}

} // namespace TableBuild
