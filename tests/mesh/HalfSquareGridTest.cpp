// The half-square grid: the window's code of a position (the grid's forward step) and the edges
// of a code (its inverse) agree on every edge; the outline on the WGS 84 map surrounds the
// position whose code the window computes, and the window's own conversion takes its corners onto
// the square's grid lines.

#include "mesh/HalfSquareGrid.h"

#include "mesh/MeshCode.h"
#include "mesh/TokyoToWgs.h"

#include <gtest/gtest.h>
#include <string>

using namespace Mesh;

namespace {

// Which side of the line a -> b the point p lies on (positive: left).
long double Side(const TPoint& a, const TPoint& b, const TPoint& p) {
    return (b.Lon - a.Lon) * (p.Lat - a.Lat) - (b.Lat - a.Lat) * (p.Lon - a.Lon);
}

TEST(HalfSquareGrid, SurroundsThePositionAndMapsOntoTheGridLines) {
    const TPoint positions[] = {
        {35.6895L, 139.6917L},     // the documented example, 533945252
        {35.681236L, 139.767125L}, // Tokyo station
        {43.068661L, 141.350755L}, // Sapporo
        {26.212401L, 127.680932L}, // Naha
        {24.340661L, 124.155983L}, // Ishigaki
        {34.702485L, 135.495951L}, // Osaka
        {35.0L, 135.0L},           // whole degrees: near a primary square's edges
        {36.004602L, 138.010041L}, // near a corner after conversion
    };
    for (const TPoint& p : positions) {
        SCOPED_TRACE(std::to_string(double(p.Lat)) + "," + std::to_string(double(p.Lon)));
        const TolveraUnit::TLatLon wgs{float(p.Lat), float(p.Lon)};
        TolveraUnit::TLatLon tokyo{};
        ASSERT_TRUE(TolveraUnit::TryWgsToTokyo(wgs, tokyo, nullptr));
        const QString code = TolveraUnit::HalfMeshCode(tokyo.Lat, tokyo.Lon);
        ASSERT_EQ(code.size(), 9);

        THalfSquareEdges edges;
        ASSERT_TRUE(HalfSquareEdges(code.toStdString(), edges));
        EXPECT_NEAR(double(edges.North - edges.South), 1.0 / 240, 1e-15);
        EXPECT_NEAR(double(edges.East - edges.West), 1.0 / 160, 1e-15);
        const std::array<TPoint, 4> corners = HalfSquareCorners(edges);

        // The window's formula takes each corner to the square's corner in the Tokyo Datum.
        const TPoint expected[4] = {{edges.South, edges.West},
                                    {edges.South, edges.East},
                                    {edges.North, edges.East},
                                    {edges.North, edges.West}};
        for (int i = 0; i < 4; ++i) {
            long double lat, lon;
            WgsToTokyoExtended(corners[i].Lat, corners[i].Lon, lat, lon);
            EXPECT_NEAR(double(lat), double(expected[i].Lat), 1e-13) << i;
            EXPECT_NEAR(double(lon), double(expected[i].Lon), 1e-13) << i;
        }

        // The position (as the window holds it) lies inside the outline, counter-clockwise.
        const TPoint held{wgs.Lat, wgs.Lon};
        for (int i = 0; i < 4; ++i)
            EXPECT_GE(Side(corners[i], corners[(i + 1) % 4], held), 0) << i;

        // The outline's centre, through the window's float32 path, has the same code.
        TPoint centre;
        for (const TPoint& c : corners) {
            centre.Lat += c.Lat / 4;
            centre.Lon += c.Lon / 4;
        }
        TolveraUnit::TLatLon centreTokyo{};
        ASSERT_TRUE(TolveraUnit::TryWgsToTokyo({float(centre.Lat), float(centre.Lon)}, centreTokyo,
                                               nullptr));
        EXPECT_EQ(TolveraUnit::HalfMeshCode(centreTokyo.Lat, centreTokyo.Lon), code);
    }
}

TEST(HalfSquareGrid, TheDocumentedSquaresEdges) {
    THalfSquareEdges edges;
    ASSERT_TRUE(HalfSquareEdges("533945252", edges));
    // 53 * 40' + 4 * 5' + 2 * 30" = 35 deg 41'; half 2 is the south-east one.
    EXPECT_NEAR(double(edges.South), 35.0 + 41.0 / 60, 1e-15);
    EXPECT_NEAR(double(edges.North), 35.0 + 41.0 / 60 + 15.0 / 3600, 1e-15);
    // 139 + 5 * 7.5' + 5 * 45" + 22.5" east of the tertiary square's west edge.
    EXPECT_NEAR(double(edges.West), 139.0 + (5 * 7.5 + 5 * 0.75 + 0.375) / 60, 1e-15);
}

TEST(HalfSquareGrid, OnlyWellFormedCodesHaveEdges) {
    const char* const bad[] = {"",          "53394525",  "5339452521", "53394525a", "533985252",
                               "533949252", "533945250", "533945255",  "-33945252", " 33945252"};
    for (const char* code : bad) {
        THalfSquareEdges edges;
        EXPECT_FALSE(HalfSquareEdges(code, edges)) << code;
    }
}

// Squares whose digits sit at the ends of their ranges, where a carry from one digit to the next
// is easiest to get wrong.
const char* const EdgeSquares[] = {
    "533945252", // the documented example
    "533977994", // the north-east corner of a primary square: every digit at its top
    "533900001", // its south-west corner
    "533970093", // secondary 7 and tertiary 9 of latitude, the west column
    "533907904", // secondary 7 and tertiary 9 of longitude, the south row
    "302200001", // the table's first code
    "695400001", // the table's last code
    "684721981", // far north-east, half 1
    "392725373", // Naha
};

TEST(HalfSquareGrid, TheCodeOfAPositionAndTheEdgesOfTheCodeAreInverse) {
    for (const char* code : EdgeSquares) {
        SCOPED_TRACE(code);
        THalfSquare square;
        ASSERT_TRUE(ParseHalfSquare(code, square));
        EXPECT_EQ(std::to_string(square.Code()), code);
        const THalfSquareEdges edges = HalfSquareEdges(square);

        // 2 % of a side inside or outside an edge: well beyond the float32 steps' rounding.
        const long double dLat = (edges.North - edges.South) / 50;
        const long double dLon = (edges.East - edges.West) / 50;
        const long double midLat = (edges.South + edges.North) / 2;
        const long double midLon = (edges.West + edges.East) / 2;
        struct TEdge {
            const char* Name;
            long double Lat, Lon;       // on the edge, half-way along it
            long double OutLat, OutLon; // the step that leaves the square across it
        };
        const TEdge sides[] = {{"south", edges.South, midLon, -dLat, 0},
                               {"north", edges.North, midLon, dLat, 0},
                               {"west", midLat, edges.West, 0, -dLon},
                               {"east", midLat, edges.East, 0, dLon}};
        for (const TEdge& side : sides) {
            SCOPED_TRACE(side.Name);
            const QString inside = TolveraUnit::HalfMeshCode(float(side.Lat - side.OutLat),
                                                             float(side.Lon - side.OutLon));
            EXPECT_EQ(inside.toStdString(), code);

            // Across the edge lies the neighbour, and its edges meet this square's there.
            const QString outside = TolveraUnit::HalfMeshCode(float(side.Lat + side.OutLat),
                                                              float(side.Lon + side.OutLon));
            THalfSquareEdges next;
            ASSERT_TRUE(HalfSquareEdges(outside.toStdString(), next)) << outside.toStdString();
            const THalfSquareEdges expected{
                side.OutLat < 0   ? edges.South - (edges.North - edges.South)
                : side.OutLat > 0 ? edges.North
                                  : edges.South,
                side.OutLat < 0   ? edges.South
                : side.OutLat > 0 ? edges.North + (edges.North - edges.South)
                                  : edges.North,
                side.OutLon < 0   ? edges.West - (edges.East - edges.West)
                : side.OutLon > 0 ? edges.East
                                  : edges.West,
                side.OutLon < 0   ? edges.West
                : side.OutLon > 0 ? edges.East + (edges.East - edges.West)
                                  : edges.East};
            EXPECT_NEAR(double(next.South), double(expected.South), 1e-12);
            EXPECT_NEAR(double(next.North), double(expected.North), 1e-12);
            EXPECT_NEAR(double(next.West), double(expected.West), 1e-12);
            EXPECT_NEAR(double(next.East), double(expected.East), 1e-12);
        }

        // The centre lies half-way between the edges.
        long double lat, lon;
        HalfSquareCentre(square, lat, lon);
        EXPECT_NEAR(double(lat), double(midLat), 1e-15);
        EXPECT_NEAR(double(lon), double(midLon), 1e-15);
    }
}

} // namespace
