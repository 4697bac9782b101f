// The half square's outline on the WGS 84 map: it surrounds the position whose code the window
// computes, and the window's own conversion takes its corners onto the square's grid lines.

#include "mesh/HalfSquareOutline.h"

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

TEST(HalfSquareOutline, SurroundsThePositionAndMapsOntoTheGridLines) {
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

TEST(HalfSquareOutline, TheDocumentedSquaresEdges) {
    THalfSquareEdges edges;
    ASSERT_TRUE(HalfSquareEdges("533945252", edges));
    // 53 * 40' + 4 * 5' + 2 * 30" = 35 deg 41'; half 2 is the south-east one.
    EXPECT_NEAR(double(edges.South), 35.0 + 41.0 / 60, 1e-15);
    EXPECT_NEAR(double(edges.North), 35.0 + 41.0 / 60 + 15.0 / 3600, 1e-15);
    // 139 + 5 * 7.5' + 5 * 45" + 22.5" east of the tertiary square's west edge.
    EXPECT_NEAR(double(edges.West), 139.0 + (5 * 7.5 + 5 * 0.75 + 0.375) / 60, 1e-15);
}

TEST(HalfSquareOutline, OnlyWellFormedCodesHaveEdges) {
    const char* const bad[] = {"",          "53394525",  "5339452521", "53394525a", "533985252",
                               "533949252", "533945250", "533945255",  "-33945252", " 33945252"};
    for (const char* code : bad) {
        THalfSquareEdges edges;
        EXPECT_FALSE(HalfSquareEdges(code, edges)) << code;
    }
}

} // namespace
