#pragma once
// The outline of a 500 m half square on a WGS 84 map.
//
// A half square is a rectangle of 15" x 22.5" in the Tokyo Datum, the grid the window's
// half-mesh code is computed on. On a WGS 84 map it is the quadrilateral whose corners the
// window's conversion takes to the rectangle's corners (TokyoToWgs.h).

#include <array>
#include <string_view>

namespace Mesh {

struct TPoint {
    long double Lat = 0;
    long double Lon = 0;
};

// The Tokyo Datum edges of the half square named by a 9-digit code (primary 2 + 2 digits,
// secondary 0-7, tertiary 0-9, half 1-4 numbered 1 SW, 2 SE, 3 NW, 4 NE). False for any other
// text.
struct THalfSquareEdges {
    long double South = 0, North = 0, West = 0, East = 0;
};
bool HalfSquareEdges(std::string_view code, THalfSquareEdges& edges);

// The WGS 84 corners of that half square: south-west, south-east, north-east, north-west.
std::array<TPoint, 4> HalfSquareCorners(const THalfSquareEdges& edges);

} // namespace Mesh
