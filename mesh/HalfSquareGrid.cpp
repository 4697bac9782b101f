/*
 * Turns a nine-digit square code into digits, then into a row and column counted in half squares,
 * from which edges and centre follow by one division each. Corners come last, by passing the Tokyo
 * Datum edges through TokyoToWgs. The code's text is checked only in parsing; functions given a
 * THalfSquare trust its digits.
 */
#include "mesh/HalfSquareGrid.h"

#include "mesh/TokyoToWgs.h"

namespace Mesh {

namespace {

// The square's place in the grid, counted in half squares from 0 N and 100 E: 160 rows per 40'
// primary row, 20 per 5' secondary, 2 per 30" tertiary; 160 columns per degree, 20 per 7.5',
// 2 per 45". A row is 1/240 degree, a column 1/160.
int Row(const THalfSquare& square) {
    // Halves 3 and 4 add the northern row: 533946113 gives 8480 + 80 + 2 + 1 = 8563, a south edge
    // near 35.6792.
    return square.PrimaryLat * 160 + square.SecondaryLat * 20 + square.TertiaryLat * 2 +
           (square.Half - 1) / 2;
}

int Column(const THalfSquare& square) {
    return square.PrimaryLon * 160 + square.SecondaryLon * 20 + square.TertiaryLon * 2 +
           (square.Half - 1) % 2;
}

} // namespace

int THalfSquare::Code() const {
    // As a number the code loses leading zeros, so it needs padding to nine digits before
    // ParseHalfSquare accepts it again.
    return PrimaryLat * 10000000 + PrimaryLon * 100000 + SecondaryLat * 10000 +
           SecondaryLon * 1000 + TertiaryLat * 100 + TertiaryLon * 10 + Half;
}

bool ReadCodeDigits(std::string_view text, int* digits, std::size_t count) {
    if (text.size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        digits[i] = text[i] - '0';
    }
    return true;
}

bool ParseHalfSquare(std::string_view code, THalfSquare& square) {
    int d[9];
    if (!ReadCodeDigits(code, d, 9))
        return false;
    // Half 0 must fail here: Column would take -1 % 2 = -1 and land one square west.
    if (d[4] > 7 || d[5] > 7 || d[8] < 1 || d[8] > 4)
        return false;
    square = THalfSquare{d[0] * 10 + d[1], d[2] * 10 + d[3], d[4], d[5], d[6], d[7], d[8]};
    return true;
}

THalfSquareEdges HalfSquareEdges(const THalfSquare& square) {
    const int row = Row(square);
    const int col = Column(square);
    THalfSquareEdges edges;
    edges.South = row / 240.0L;
    // The same expression as the next row's South, so neighbours share identical edges.
    edges.North = (row + 1) / 240.0L;
    edges.West = 100.0L + col / 160.0L;
    edges.East = 100.0L + (col + 1) / 160.0L;
    return edges;
}

bool HalfSquareEdges(std::string_view code, THalfSquareEdges& edges) {
    THalfSquare square;
    if (!ParseHalfSquare(code, square))
        return false;
    edges = HalfSquareEdges(square);
    return true;
}

void HalfSquareCentre(const THalfSquare& square, long double& lat, long double& lon) {
    lat = (Row(square) + 0.5L) / 240.0L;
    lon = 100.0L + (Column(square) + 0.5L) / 160.0L;
}

std::array<TPoint, 4> HalfSquareCorners(const THalfSquareEdges& edges) {
    const TPoint tokyo[4] = {{edges.South, edges.West},
                             {edges.South, edges.East},
                             {edges.North, edges.East},
                             {edges.North, edges.West}};
    std::array<TPoint, 4> wgs;
    for (int i = 0; i < 4; ++i)
        TokyoToWgs(tokyo[i].Lat, tokyo[i].Lon, wgs[i].Lat, wgs[i].Lon);
    return wgs;
}

} // namespace Mesh
