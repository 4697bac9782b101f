#include "tablebuild/Grid.h"

#include <cmath>

namespace MkTable {

namespace {

int Digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

} // namespace

bool ParseCellCode(std::string_view text, TCell& cell) {
    if (text.size() != 10)
        return false;
    int d[10];
    for (int i = 0; i < 10; ++i) {
        d[i] = Digit(text[i]);
        if (d[i] < 0)
            return false;
    }
    if (d[4] > 7 || d[5] > 7 || d[8] < 1 || d[8] > 4 || d[9] < 1 || d[9] > 4)
        return false;
    const int half = d[8] - 1;
    const int quarter = d[9] - 1;
    cell.PrimaryLat = d[0] * 10 + d[1];
    cell.PrimaryLon = d[2] * 10 + d[3];
    cell.Row = d[4] * 40 + d[6] * 4 + (half / 2) * 2 + quarter / 2;
    cell.Col = d[5] * 40 + d[7] * 4 + (half % 2) * 2 + quarter % 2;
    return true;
}

bool CellAt(long double lat, long double lon, TCell& cell) {
    // 480 rows of 7.5" and 320 columns of 11.25" per degree.
    const long double row = std::floor(lat * 480.0L);
    const long double col = std::floor((lon - 100.0L) * 320.0L);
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

int THalfSquare::Code() const {
    return PrimaryLat * 10000000 + PrimaryLon * 100000 + SecondaryLat * 10000 +
           SecondaryLon * 1000 + TertiaryLat * 100 + TertiaryLon * 10 + Half;
}

void HalfSquareCentre(const THalfSquare& square, long double& lat, long double& lon) {
    // Half squares are 15" (1/240 degree) by 22.5" (1/160 degree).
    const int latHalf = (square.Half - 1) / 2;
    const int lonHalf = (square.Half - 1) % 2;
    lat = (square.PrimaryLat * 160 + square.SecondaryLat * 20 + square.TertiaryLat * 2 + latHalf +
           0.5L) /
          240.0L;
    lon = 100.0L + (square.PrimaryLon * 160 + square.SecondaryLon * 20 + square.TertiaryLon * 2 +
                    lonHalf + 0.5L) /
                       160.0L;
}

TBounds HalfSquareBounds(const THalfSquare& square) {
    const int latHalf = (square.Half - 1) / 2;
    const int lonHalf = (square.Half - 1) % 2;
    const int row = square.PrimaryLat * 160 + square.SecondaryLat * 20 + square.TertiaryLat * 2 +
                    latHalf; // in half squares of 1/240 degree
    const int col = square.PrimaryLon * 160 + square.SecondaryLon * 20 + square.TertiaryLon * 2 +
                    lonHalf; // in half squares of 1/160 degree
    return TBounds{row / 240.0L, 100.0L + col / 160.0L, (row + 1) / 240.0L,
                   100.0L + (col + 1) / 160.0L};
}

} // namespace MkTable
