#pragma once
// Which 250 m cells of the open data (WGS 84) a 500 m half square of the table (Tokyo Datum)
// overlaps, and how much of its ground lies in each.
//
// The window's datum conversion is affine, so its inverse takes the half square's rectangle to a
// parallelogram in WGS 84: the corners are the rectangle's corners taken back by TokyoToWgs (the
// same inverse that finds the centre), the edges the straight lines between them. The cells are
// rectangles of 7.5" x 11.25" in WGS 84; the parallelogram (about two cells by two, shifted a few
// hundred metres and sheared by a hair) is clipped against every cell of its bounding box, at most
// three by three.
//
// Weights are ground areas: a piece's area in degrees times the cosine of the latitude of its
// centroid, which is the area on a sphere to about one part in 10^9 at this size (the ellipsoid's
// own factor changes by far less than that across one half square). Only the ratios matter. A
// piece smaller than 10^-9 of the half square is dropped: it is the edge shared with a cell
// beside it, left as a sliver by rounding, not ground in that cell.

#include "tablebuild/CellValues.h"
#include "tablebuild/Grid.h"

namespace TableBuild {

struct TCellShare {
    TCell Cell;
    double Weight = 0; // ground area within the cell, in units of one cell's area at the equator
};

inline constexpr int MaxShares = 16;

// A point of the grid counted in cells from the grid's origin (the equator, 100 E): Col is
// (longitude - 100) x 320, Row is latitude x 480.
struct TGridPoint {
    long double Col = 0, Row = 0;
};

// The cells that a convex polygon (corners counter-clockwise, at most 4) overlaps, with the ground
// area of the polygon within each. Cells outside the grid are left out, and so are cells without
// data when withData is given (their share is never needed). Returns the count.
int PolygonShares(const TGridPoint* corners, int count, TCellShare shares[MaxShares],
                  const TCellValues* withData = nullptr);

// The cells that a half square overlaps once taken back to WGS 84 (only those with data when
// withData is given). residual (degrees) is the largest error of the inverse conversion at the
// corners.
int HalfSquareShares(const THalfSquare& square, TCellShare shares[MaxShares], long double& residual,
                     const TCellValues* withData = nullptr);

} // namespace TableBuild
