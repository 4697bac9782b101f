#include "tablebuild/Overlap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TableBuild {

namespace {

// The clipping runs in double on coordinates relative to the cell's corner: a half square spans a
// few units there, so double leaves errors near 1e-15 of a cell, far below the weights' own.
struct TPoint {
    double X, Y;
};

constexpr int MaxCorners = 4 + 4; // a convex quadrilateral clipped by a rectangle's four edges

struct TPiece {
    double Area = 0;
    double CentroidRow = 0; // relative to the cell's south edge
};

// Sutherland-Hodgman: keeps the part of the polygon where inside(point) >= 0; inside is an affine
// function (the signed distance to one edge of the cell), so the cut lies where it is zero.
template <typename TInside> int ClipEdge(const TPoint* in, int count, TPoint* out, TInside inside) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const TPoint& a = in[i];
        const TPoint& b = in[i + 1 == count ? 0 : i + 1];
        const double da = inside(a), db = inside(b);
        if (da >= 0)
            out[kept++] = a;
        if ((da >= 0) != (db >= 0)) {
            const double t = da / (da - db);
            out[kept++] = TPoint{a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
        }
    }
    return kept;
}

// The part of the polygon (relative to the cell's south-west corner) inside the unit cell.
TPiece ClipToUnitCell(const TPoint* corners, int count) {
    TPoint a[MaxCorners], b[MaxCorners];
    count = ClipEdge(corners, count, b, [](const TPoint& p) { return p.X; });
    count = ClipEdge(b, count, a, [](const TPoint& p) { return 1 - p.X; });
    count = ClipEdge(a, count, b, [](const TPoint& p) { return p.Y; });
    count = ClipEdge(b, count, a, [](const TPoint& p) { return 1 - p.Y; });
    TPiece piece;
    if (count < 3)
        return piece;
    double twiceArea = 0, rowMoment = 0;
    for (int i = 0; i < count; ++i) {
        const TPoint& p = a[i];
        const TPoint& q = a[i + 1 == count ? 0 : i + 1];
        const double cross = p.X * q.Y - q.X * p.Y;
        twiceArea += cross;
        rowMoment += (p.Y + q.Y) * cross;
    }
    piece.Area = twiceArea / 2;
    if (piece.Area > 0)
        piece.CentroidRow = rowMoment / (3 * twiceArea);
    return piece;
}

double GroundFactor(long double row) {
    return std::cos(static_cast<double>(row / 480.0L) * std::numbers::pi / 180);
}

} // namespace

int PolygonShares(const TGridPoint* corners, int count, TCellShare shares[MaxShares],
                  const TCellValues* withData) {
    long double minCol = corners[0].Col, maxCol = minCol;
    long double minRow = corners[0].Row, maxRow = minRow;
    for (int i = 1; i < count; ++i) {
        minCol = std::min(minCol, corners[i].Col);
        maxCol = std::max(maxCol, corners[i].Col);
        minRow = std::min(minRow, corners[i].Row);
        maxRow = std::max(maxRow, corners[i].Row);
    }
    long double twiceArea = 0;
    for (int i = 0; i < count; ++i) {
        const TGridPoint& p = corners[i];
        const TGridPoint& q = corners[i + 1 == count ? 0 : i + 1];
        twiceArea += (p.Col - minCol) * (q.Row - minRow) - (q.Col - minCol) * (p.Row - minRow);
    }
    // Shares below this are the rounding slivers of an edge shared with the next cell.
    const double sliver = static_cast<double>(twiceArea / 2) * GroundFactor(minRow) * 1e-9;
    const long long firstRow = static_cast<long long>(std::floor(minRow));
    const long long firstCol = static_cast<long long>(std::floor(minCol));
    // At most four cells a side: a half square spans a little over two.
    const long long lastRow = std::min(static_cast<long long>(std::floor(maxRow)), firstRow + 3);
    const long long lastCol = std::min(static_cast<long long>(std::floor(maxCol)), firstCol + 3);

    int found = 0;
    for (long long row = firstRow; row <= lastRow; ++row) {
        for (long long col = firstCol; col <= lastCol; ++col) {
            TCell cell;
            if (!CellAtIndex(row, col, cell) || (withData && withData->At(cell) == 0))
                continue;
            TPoint local[MaxCorners];
            for (int i = 0; i < count; ++i)
                local[i] = TPoint{static_cast<double>(corners[i].Col - col),
                                  static_cast<double>(corners[i].Row - row)};
            const TPiece piece = ClipToUnitCell(local, count);
            const double weight = piece.Area * GroundFactor(row + piece.CentroidRow);
            if (weight > sliver)
                shares[found++] = TCellShare{cell, weight};
        }
    }
    return found;
}

int HalfSquareShares(const THalfSquare& square, TCellShare shares[MaxShares], long double& residual,
                     const TCellValues* withData) {
    const THalfSquareEdges tokyo = HalfSquareEdges(square);
    // Counter-clockwise in the grid: south-west, south-east, north-east, north-west.
    const long double lats[4] = {tokyo.South, tokyo.South, tokyo.North, tokyo.North};
    const long double lons[4] = {tokyo.West, tokyo.East, tokyo.East, tokyo.West};
    TGridPoint corners[4];
    residual = 0;
    for (int i = 0; i < 4; ++i) {
        long double lat, lon, error;
        TokyoToWgs(lats[i], lons[i], lat, lon, &error);
        residual = std::max(residual, error);
        corners[i] = TGridPoint{(lon - 100.0L) * 320.0L, lat * 480.0L};
    }
    return PolygonShares(corners, 4, shares, withData);
}

} // namespace TableBuild
