/*
 * Turns ten-digit cell codes, coordinates and grid indices into cells, and half squares into their
 * number, centre and bounds. Cells are counted from 0 degrees north and 100 degrees east, then
 * split into a primary square and a row and column inside it; CellAt only scales and leaves that
 * split to CellAtIndex. TokyoToWgs inverts WgsToTokyoExtended by calling it repeatedly, and its
 * constants repeat that formula's coefficients, so the two have to change together. The functions
 * share no state.
 */
#include "tools/mktable/Grid.h"

#include <cmath>

namespace MkTable {

namespace {

int Digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

} // namespace

// On false the cell is left as it was, since it is filled only after all ten digits have passed.
bool ParseCellCode(std::string_view text, TCell& cell) {
    if (text.size() != 10)
        return false;
    int d[10];
    for (int i = 0; i < 10; ++i) {
        d[i] = Digit(text[i]);
        if (d[i] < 0)
            return false;
    }
    // The fifth and sixth digits number eighths of a primary square, so they end at 7; the last
    // two number quadrants from 1 to 4.
    if (d[4] > 7 || d[5] > 7 || d[8] < 1 || d[8] > 4 || d[9] < 1 || d[9] > 4)
        return false;
    const int half = d[8] - 1;
    const int quarter = d[9] - 1;
    cell.PrimaryLat = d[0] * 10 + d[1];
    cell.PrimaryLon = d[2] * 10 + d[3];
    // 5339452312 gives row 4 x 40 + 2 x 4 = 168 and column 5 x 40 + 3 x 4 + 1 = 213 of primary
    // square 5339.
    cell.Row = d[4] * 40 + d[6] * 4 + (half / 2) * 2 + quarter / 2;
    cell.Col = d[5] * 40 + d[7] * 4 + (half % 2) * 2 + quarter % 2;
    return true;
}

bool CellAt(long double lat, long double lon, TCell& cell) {
    // 480 rows of 7.5" and 320 columns of 11.25" per degree.
    const long double row = std::floor(lat * 480.0L);
    const long double col = std::floor((lon - 100.0L) * 320.0L);
    // Written as a negated condition so that NaN is refused too, and tested before the casts,
    // which are undefined for values an int cannot hold.
    if (!(row >= 0 && row < 100.0L * CellsPerSide && col >= 0 && col < 100.0L * CellsPerSide))
        return false;
    return CellAtIndex(static_cast<int>(row), static_cast<int>(col), cell);
}

bool CellAtIndex(long long row, long long col, TCell& cell) {
    // Negative indices must go first: division truncates towards zero, so row -1 would land in
    // primary square 0.
    if (row < 0 || row >= 100LL * CellsPerSide || col < 0 || col >= 100LL * CellsPerSide)
        return false;
    cell.PrimaryLat = static_cast<int>(row / CellsPerSide);
    cell.PrimaryLon = static_cast<int>(col / CellsPerSide);
    cell.Row = static_cast<int>(row % CellsPerSide);
    cell.Col = static_cast<int>(col % CellsPerSide);
    return true;
}

int THalfSquare::Code() const {
    // Primary 53 and 39, secondary 4 and 5, tertiary 2 and 3, half 1 give 533945231.
    return PrimaryLat * 10000000 + PrimaryLon * 100000 + SecondaryLat * 10000 +
           SecondaryLon * 1000 + TertiaryLat * 100 + TertiaryLon * 10 + Half;
}

void HalfSquareCentre(const THalfSquare& square, long double& lat, long double& lon) {
    // Half squares are 15" (1/240 degree) by 22.5" (1/160 degree).
    const int latHalf = (square.Half - 1) / 2;
    const int lonHalf = (square.Half - 1) % 2;
    // For 533945231 this is 8564.5 / 240, about 35.6854 degrees.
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
    // Neighbours compute their common edge from the same whole number, so no gap or overlap arises
    // between them.
    return TBounds{row / 240.0L, 100.0L + col / 160.0L, (row + 1) / 240.0L,
                   100.0L + (col + 1) / 160.0L};
}

void WgsToTokyoExtended(long double lat, long double lon, long double& tokyoLat,
                        long double& tokyoLon) {
    // The grouping and order of the window's conversion, without its final float32 rounding.
    tokyoLon = ((0.000046047L * lat + lon) + 0.000083049L * lon) - 0.010041L;
    tokyoLat = ((0.00010696L * lat + lat) - 0.000017467L * lon) - 0.004602L;
}

void TokyoToWgs(long double tokyoLat, long double tokyoLon, long double& lat, long double& lon,
                long double* residual) {
    // The formula is affine, so its Jacobian is constant and Newton's method converges in one or
    // two steps; the loop stops once a step no longer shrinks the error.
    constexpr long double a = 1.0L + 0.00010696L; // d tokyoLat / d lat
    constexpr long double b = -0.000017467L;      // d tokyoLat / d lon
    constexpr long double c = 0.000046047L;       // d tokyoLon / d lat
    constexpr long double d = 1.0L + 0.000083049L;
    constexpr long double det = a * d - b * c;
    lat = tokyoLat;
    lon = tokyoLon;
    // Infinity lets the first pass, which tries the Tokyo position itself, count as an
    // improvement.
    long double bestLat = lat, bestLon = lon, best = INFINITY;
    for (int step = 0; step < 8; ++step) {
        long double fLat, fLon;
        WgsToTokyoExtended(lat, lon, fLat, fLon);
        const long double eLat = fLat - tokyoLat;
        const long double eLon = fLon - tokyoLon;
        const long double error = std::fmax(std::fabs(eLat), std::fabs(eLon));
        if (!(error < best))
            break;
        best = error;
        bestLat = lat;
        bestLon = lon;
        if (error == 0)
            break;
        // Both corrections use the errors measured before either coordinate moves.
        lat -= (d * eLat - b * eLon) / det;
        lon -= (a * eLon - c * eLat) / det;
    }
    lat = bestLat;
    lon = bestLon;
    if (residual) {
        long double fLat, fLon;
        WgsToTokyoExtended(lat, lon, fLat, fLon);
        *residual = std::fmax(std::fabs(fLat - tokyoLat), std::fabs(fLon - tokyoLon));
    }
}

} // namespace MkTable
