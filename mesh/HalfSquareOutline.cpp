/*
 * Turns a nine-digit code into Tokyo Datum edges through whole row and column counts, then
 * converts the four corners one by one to WGS 84.
 */
#include "mesh/HalfSquareOutline.h"

#include "mesh/TokyoToWgs.h"

namespace Mesh {

namespace {

int Digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

} // namespace

bool HalfSquareEdges(std::string_view code, THalfSquareEdges& edges) {
    if (code.size() != 9)
        return false;
    int d[9];
    for (int i = 0; i < 9; ++i) {
        d[i] = Digit(code[i]);
        if (d[i] < 0)
            return false;
    }
    // A secondary digit of 8 would alias the next primary square (8 * 20 = 160), and a final 0
    // would move the column one west.
    if (d[4] > 7 || d[5] > 7 || d[8] < 1 || d[8] > 4)
        return false;
    // In half squares: 160 rows per 40' primary row, 20 per 5' secondary, 2 per 30" tertiary;
    // 160 columns per degree, 20 per 7.5', 2 per 45".
    const int row = (d[0] * 10 + d[1]) * 160 + d[4] * 20 + d[6] * 2 + (d[8] - 1) / 2;
    const int col = (d[2] * 10 + d[3]) * 160 + d[5] * 20 + d[7] * 2 + (d[8] - 1) % 2;
    // 533935991 gives row 8558 and column 6358: South 35.6583, West 139.7375. Neighbours divide
    // the same integer, so shared edges are identical.
    edges.South = row / 240.0L;
    edges.North = (row + 1) / 240.0L;
    edges.West = 100.0L + col / 160.0L;
    edges.East = 100.0L + (col + 1) / 160.0L;
    return true;
}

std::array<TPoint, 4> HalfSquareCorners(const THalfSquareEdges& edges) {
    const TPoint tokyo[4] = {{edges.South, edges.West},
                             {edges.South, edges.East},
                             {edges.North, edges.East},
                             {edges.North, edges.West}};
    std::array<TPoint, 4> wgs;
    // The shared index keeps the corners in order round the outline.
    for (int i = 0; i < 4; ++i)
        TokyoToWgs(tokyo[i].Lat, tokyo[i].Lon, wgs[i].Lat, wgs[i].Lon);
    return wgs;
}

} // namespace Mesh
